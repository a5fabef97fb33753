#pragma once
#include "core/data/db/snapshot_stream.h"
#include "features/menu/models/menu_template.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class ActiveStoreManager;
class AppDatabase;
class ModuleMutationGuard;

// The store's menu design and which products its public menu shows, on the database selected
// now (the demo database during a demo). Both writes name the store they were opened for and
// refuse when it is no longer the active one, so a dialog opened for one store never writes
// another.
class QrMenuService
{
public:
    // A write unacknowledged this long counts as queued: the local cache holds it and sends it
    // when the link is back, and its listeners already show it.
    static constexpr std::chrono::milliseconds writeWait{20000};
    static inline const QString route = QStringLiteral("/qr-menu");
    static inline const QString storeChangedText = QStringLiteral("The selected restaurant has changed. Reopen QR Menu.");

    QrMenuService(const AppDatabase& database, const ActiveStoreManager& activeStore, const ModuleMutationGuard& guard)
        : m_database(database), m_activeStore(activeStore), m_guard(guard) {}

    // "qrMenuTemplate" of the store's document. The writes run on a copy of the service, so
    // the caller's may go while they run.
    QCoro::Task<> updateTemplate(QString storeId, MenuTemplate menuTemplate) const
    {
        return writeTemplate(*this, std::move(storeId), menuTemplate);
    }
    // "showInQrMenu" of one of the store's products.
    QCoro::Task<> updateItemVisibility(QString storeId, QString productId, bool shown) const
    {
        return writeVisibility(*this, std::move(storeId), std::move(productId), shown);
    }
    // Passes when the store is the active one before and after the update right is checked.
    QCoro::Task<> requireUpdate(QString storeId) const;

    // The store's template, live; organic for a missing document or field.
    SnapshotStream<MenuTemplate> templateStream(const QString& storeId) const;

private:
    static QCoro::Task<> writeTemplate(QrMenuService service, QString storeId, MenuTemplate menuTemplate);
    static QCoro::Task<> writeVisibility(QrMenuService service, QString storeId, QString productId, bool shown);
    QCoro::Task<> commit(QCoro::Task<> write, QString queuedLine) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
};
