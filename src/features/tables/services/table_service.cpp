/*
 * Reads and writes the active store's dining tables, one document per table. The public writes,
 * apart from setTableStatus, first await the mutation guard, then resolve the collection through
 * tables(), and only then touch the database. Errors from any of these steps leave as exceptions
 * through the awaited task. Status writes share statusFields, which keeps status and linked order
 * consistent, while deletion judges the stored status before removing anything.
 */
#include "features/tables/services/table_service.h"

#include "core/async/with_timeout.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/store_of_record_transaction.h"
#include "core/data/db/transaction.h"
#include "core/data/db/write_batch.h"
#include "core/providers/stream_values.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "models/read_record.h"

#include <QDebug>

namespace {
const QString route = QStringLiteral("/tables");

// A table with guests, an order or a reservation stays; one without a status reads as available.
void refuseUnlessAvailable(const DocumentSnapshot& table)
{
    const QVariant status = table.get(FieldPath(QStringLiteral("status")));
    // An invalid or null value passes as available. Any other value that differs from the
    // available name throws, so a status unknown to this code also keeps its table.
    if (status.isValid() && !status.isNull() && status != QVariant(enumName(TableStatus::available)))
        throw DatabaseError::state(TableService::onlyAvailableDeleted);
}

// The status is read through the transaction, so the check and the removal belong to the same
// attempt. A refusal throws before the removal is requested.
QCoro::Task<> removeIfAvailable(Transaction& transaction, DocumentReference document)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    // A table that is already gone counts as deleted, so a repeated delete ends without an error.
    if (!snapshot.exists())
        co_return;
    refuseUnlessAvailable(snapshot);
    transaction.remove(document);
}
}

// The four services are kept by reference and must outlive this object.
TableService::TableService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                           const ModuleMutationGuard& guard, Clock& clock)
    : m_database(database), m_activeStore(activeStore), m_guard(guard), m_clock(clock)
{
}

CollectionReference TableService::tables() const
{
    const QString base = m_activeStore.basePath();
    // Without this check an empty base would give the path "/tables", outside any store. With a
    // base of "users/s1" the result is "users/s1/tables".
    if (base.isEmpty())
        throw DatabaseError::state(QStringLiteral("No active store selected."));
    return m_database.database().collection(base + QStringLiteral("/tables"));
}

// Builds the record in memory only. Fields not set here keep the defaults of TableModel.
TableModel TableService::newTable(qint64 number, std::optional<QString> label, qint64 capacity, qint64 floor) const
{
    TableModel table;
    table.id = generateSafeId(QStringLiteral("table"), m_clock);
    table.number = number;
    table.label = std::move(label);
    table.capacity = capacity;
    table.floor = floor;
    table.createdAt = m_clock.now();
    return table;
}

QCoro::Task<TableModel> TableService::createTable(qint64 number, std::optional<QString> label, qint64 capacity,
                                                  qint64 floor)
{
    co_await m_guard.requireAction(route, PermissionAction::create);
    // The id is fixed before the write, so the returned record names the same document that was
    // stored.
    const TableModel table = newTable(number, std::move(label), capacity, floor);
    try {
        const QVariantMap data = table.toFirestore();
        // Resolving the collection inside the try means a missing store is logged like a failed
        // write.
        QCoro::Task<> write = tables().doc(table.id).set(data);
        co_await withTimeout(std::move(write), createWait, m_clock);
    } catch (...) {
        qDebug().noquote() << "❌ createTable failed: " + errorText(std::current_exception());
        // The bare throw passes on the original exception with its type, so callers can still tell
        // a timeout from other errors.
        throw;
    }
    qDebug().noquote() << "✅ Created table: " + table.displayName();
    co_return TableModel(table);
}

QCoro::Task<> TableService::createBulkTables(qint64 capacity, qint64 floor, qint64 first, qint64 last)
{
    co_await m_guard.requireAction(route, PermissionAction::create);
    const CollectionReference collection = tables();
    // The document "_" is not written; it serves only to reach the database that makes the batch.
    WriteBatch batch = collection.doc(QStringLiteral("_")).database().batch();
    SafeIdBatch ids(QStringLiteral("table"), m_clock);
    // Both ends are included: 5 to 8 writes tables 5, 6, 7 and 8.
    for (qint64 number = first; number <= last; ++number) {
        TableModel table = newTable(number, std::nullopt, capacity, floor);
        // Replaces the id newTable gave, so all ids of the batch come from one generator.
        table.id = ids.next();
        batch.set(collection.doc(table.id), table.toFirestore());
    }
    co_await batch.commit();
    // 5 to 8 gives 4; 5 to 3 gives -1, raised to 0 for the log.
    const qint64 count = std::max<qint64>(0, last - first + 1);
    qDebug().noquote() << QStringLiteral("✅ Created %1 tables (%2–%3)").arg(count).arg(first).arg(last);
}

QCoro::Task<> TableService::updateTable(TableModel table)
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    const DocumentReference document = tables().doc(table.id);
    QVariantMap data = table.toFirestore();
    data.remove(QStringLiteral("status"));
    data.remove(QStringLiteral("currentOrderId"));
    // Insert replaces any updatedAt the record brought along, so the server's time counts, not the
    // device's.
    data.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(document.database()));
    co_await document.update(data);
}

QVariantMap TableService::statusFields(const Database& database, TableStatus status,
                                       const std::optional<QString>& currentOrderId)
{
    QVariantMap fields{{QStringLiteral("status"), enumName(status)},
                       {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database)}};
    // Without an order id the key is left out, and the stored link stays as it is.
    if (currentOrderId)
        fields.insert(QStringLiteral("currentOrderId"), *currentOrderId);
    // Must come after the insert above to override it: available with order "o1" writes null,
    // occupied with "o1" writes "o1".
    if (status == TableStatus::available)
        fields.insert(QStringLiteral("currentOrderId"), QVariant::fromValue(nullptr));
    return fields;
}

QCoro::Task<> TableService::updateTableStatus(QString tableId, TableStatus status,
                                              std::optional<QString> currentOrderId)
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    QCoro::Task<> write = setTableStatus(std::move(tableId), status, std::move(currentOrderId));
    co_await std::move(write);
}

// The present status is not read first, so any status may follow any other.
QCoro::Task<> TableService::setTableStatus(QString tableId, TableStatus status, std::optional<QString> currentOrderId)
{
    const DocumentReference document = tables().doc(tableId);
    const QVariantMap fields = statusFields(document.database(), status, currentOrderId);
    co_await document.update(fields);
}

QCoro::Task<> TableService::deleteTable(QString tableId)
{
    co_await m_guard.requireAction(route, PermissionAction::delete_);
    const DocumentReference document = tables().doc(tableId);
    // The document is captured by value, so the step does not depend on this function's local
    // variable.
    std::function<QCoro::Task<>(Transaction&)> step = [document](Transaction& transaction) {
        return removeIfAvailable(transaction, document);
    };
    // True means the step settled the matter, by removal or because the table was absent. A
    // refusal for status throws from here and so skips the fallback below.
    const bool judged = co_await transactOnStoreOfRecord(document.database(), std::move(step));
    if (judged)
        co_return;
    qDebug().noquote() << "⚠️ Table transaction refused offline; deleting by this device's copy";
    const DocumentSnapshot snapshot = co_await document.get();
    if (!snapshot.exists())
        co_return;
    // The same rule as in the transaction, applied to the snapshot just read.
    refuseUnlessAvailable(snapshot);
    co_await document.remove();
}

QCoro::Task<> TableService::assignServer(QString tableId, QString serverId, QString serverName)
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    const DocumentReference document = tables().doc(tableId);
    // Id and name are written together so they cannot drift apart; status and order are left
    // alone.
    const QVariantMap fields{{QStringLiteral("assignedServerId"), serverId},
                             {QStringLiteral("assignedServerName"), serverName},
                             {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(document.database())}};
    co_await document.update(fields);
}

SnapshotStream<QList<TableModel>> TableService::tablesStream() const
{
    // The collection is resolved once, here. The stream stays with that store after a switch, so a
    // new store needs a new call.
    const Query query = tables().orderBy(FieldPath(QStringLiteral("number")));
    // The lambda captures the clock itself rather than this, so mapping later snapshots needs the
    // clock alive but not the service.
    Clock& clock = m_clock;
    return mapStream<QList<TableModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return readRecords<TableModel>(snapshot, clock);
    });
}
