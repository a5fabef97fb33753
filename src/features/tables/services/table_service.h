#pragma once
#include "core/data/db/query.h"
#include "models/table_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// Every database access to the active store's dining tables. Guarded writes pass the mutation
// guard on "/tables" first; a refusal reaches the caller and nothing is written. The store and
// the database are asked afresh at every call, so a store switch or a demo counts at once.
class TableService
{
public:
    static constexpr std::chrono::milliseconds createWait{10000};
    static inline const QString onlyAvailableDeleted = QStringLiteral("Only available tables can be deleted");

    TableService(const AppDatabase& database, const ActiveStoreManager& activeStore, const ModuleMutationGuard& guard,
                 Clock& clock);

    // "users/<store>/tables"; fails with "No active store selected." without a store.
    CollectionReference tables() const;

    // Waits at most 10 s for the acknowledgement; past it a TimeoutError, the table staying in
    // the device's cache to be sent later.
    QCoro::Task<TableModel> createTable(qint64 number, std::optional<QString> label, qint64 capacity, qint64 floor);
    // One batch, all or nothing; a first number above the last creates nothing.
    QCoro::Task<> createBulkTables(qint64 capacity, qint64 floor, qint64 first, qint64 last);
    // Never carries the status or the current order, so an edit from an older copy cannot undo
    // an order's change of them.
    QCoro::Task<> updateTable(TableModel table);
    // Needs update on "/tables"; the order flows, which run their own guard, use setTableStatus.
    QCoro::Task<> updateTableStatus(QString tableId, TableStatus status, std::optional<QString> currentOrderId = {});
    // The status write itself, unguarded: for flows that have passed a guard of their own.
    QCoro::Task<> setTableStatus(QString tableId, TableStatus status, std::optional<QString> currentOrderId = {});
    // Only an available table goes, judged in a transaction (offline, by this device's copy);
    // any other fails with `onlyAvailableDeleted` and nothing is written.
    QCoro::Task<> deleteTable(QString tableId);
    // Two empty texts unassign the table.
    QCoro::Task<> assignServer(QString tableId, QString serverId, QString serverName);

    // Live, ordered by number, without a limit; cached writes show at once, offline too.
    SnapshotStream<QList<TableModel>> tablesStream() const;

    // What a status change writes: an available table links no order, whatever was given.
    static QVariantMap statusFields(const Database& database, TableStatus status,
                                    const std::optional<QString>& currentOrderId);

private:
    TableModel newTable(qint64 number, std::optional<QString> label, qint64 capacity, qint64 floor) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    Clock& m_clock;
};
