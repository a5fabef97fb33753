#pragma once
#include "core/data/db/snapshot_stream.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>

#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// Purchases from and payments to a vendor. Each is one batch: a settlement entry stamped with
// the server's time and the vendor's balance moved by an atomic increment, so the two land
// together or not at all and concurrent entries from several tills all count. Both are guarded
// by update on "/vendors" and await the acknowledgement without a limit.
class VendorSettlementService
{
public:
    VendorSettlementService(const AppDatabase& database, const ActiveStoreManager& activeStore, const Clock& clock,
                            const ModuleMutationGuard& guard)
        : m_database(database), m_activeStore(activeStore), m_clock(clock), m_guard(guard) {}

    // Raises the balance (what the store owes) by `amount`.
    QCoro::Task<> recordPurchase(QString vendorId, double amount, std::optional<QString> note) const;
    // Lowers it by `amount`.
    QCoro::Task<> recordPayment(QString vendorId, double amount, std::optional<QString> note) const;

    // The vendor's entries, newest first, live, each as "id", "type" ("payment" when absent),
    // "amount" (0), "note" (null) and "createdAt": the stored time, or now while the server's
    // time is still pending. Fails with "No active store selected." without a store.
    SnapshotStream<QList<QVariantMap>> settlementHistoryStream(const QString& vendorId) const;

    // One stored entry as the history hands it on.
    static QVariantMap readEntry(const QString& id, const QVariantMap& data, const Clock& clock);

private:
    QCoro::Task<> record(QString vendorId, QString type, double amount, std::optional<QString> note) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const Clock& m_clock;
    const ModuleMutationGuard& m_guard;
};
