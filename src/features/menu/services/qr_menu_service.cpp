/*
 * Writes a store's menu template and a product's visibility flag as one-field updates, and streams
 * the template back. Each write first awaits requireUpdate() and then hands its update to
 * commit(), which waits a limited time for the acknowledgement. A refusal or a failed update
 * throws to the caller, whereas running out of time only logs a line and ends normally.
 */
#include "features/menu/services/qr_menu_service.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QDebug>

namespace {
// An empty id is never the active store, even if the manager were to hold an empty one.
bool isActiveStore(const ActiveStoreManager& activeStore, const QString& storeId)
{
    const std::optional<QString> active = activeStore.storeId();
    return active && !storeId.isEmpty() && *active == storeId;
}

QString storeDocumentPath(const QString& storeId)
{
    return QStringLiteral("users/") + storeId;
}
}

QCoro::Task<> QrMenuService::requireUpdate(QString storeId) const
{
    if (!isActiveStore(m_activeStore, storeId))
        throw DatabaseError(DatabaseError::Kind::State, storeChangedText);
    co_await m_guard.requireAction(route, PermissionAction::update);
    // Asked again because the store can be switched while the right is being awaited; without
    // this, a write could start for a store that was just left.
    if (!isActiveStore(m_activeStore, storeId))
        throw DatabaseError(DatabaseError::Kind::State, storeChangedText);
}

// Catches the timeout alone: after 20 s without an answer the task ends as if done, while a
// database error passes through.
QCoro::Task<> QrMenuService::commit(QCoro::Task<> write, QString queuedLine) const
{
    try {
        co_await withTimeout(std::move(write), writeWait, m_database.clock());
    } catch (const TimeoutError&) {
        qDebug().noquote() << queuedLine;
    }
}

// The service is held by value in the coroutine, but the copy refers to the same database, store
// manager and guard, which must outlive the run.
QCoro::Task<> QrMenuService::writeTemplate(QrMenuService service, QString storeId, MenuTemplate menuTemplate)
{
    co_await service.requireUpdate(storeId);
    QVariantMap change;
    change.insert(QStringLiteral("qrMenuTemplate"), MenuTemplates::key(menuTemplate));
    QCoro::Task<> write = service.m_database.database().doc(storeDocumentPath(storeId)).update(change);
    co_await service.commit(std::move(write), QStringLiteral("⏳ Menu template queued until the cloud confirms it"));
}

QCoro::Task<> QrMenuService::writeVisibility(QrMenuService service, QString storeId, QString productId, bool shown)
{
    co_await service.requireUpdate(storeId);
    QVariantMap change;
    change.insert(QStringLiteral("showInQrMenu"), shown);
    QCoro::Task<> write = service.m_database.database()
                              .doc(storeDocumentPath(storeId) + QStringLiteral("/products/") + productId)
                              .update(change);
    co_await service.commit(std::move(write), QStringLiteral("⏳ Menu visibility queued until the cloud confirms it"));
}

SnapshotStream<MenuTemplate> QrMenuService::templateStream(const QString& storeId) const
{
    return mapStream<MenuTemplate>(m_database.database().doc(storeDocumentPath(storeId)).snapshots(),
                                   [](const DocumentSnapshot& snapshot) {
                                       // A missing document becomes an empty map, so it takes the
                                       // same path through fromKey() as a missing field.
                                       const QVariantMap data = snapshot.data().value_or(QVariantMap());
                                       return MenuTemplates::fromKey(data.value(QStringLiteral("qrMenuTemplate")));
                                   });
}
