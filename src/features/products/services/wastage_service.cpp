/*
 * Writes wastage entries and streams them back for the active store. A write passes the guard
 * first, then puts the entry and its stock change in one batch. Both reads build their query on
 * the same collection and share one mapping from snapshots to models.
 */
#include "features/products/services/wastage_service.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/write_batch.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/data/offline_commit.h"
#include "core/data/store_collection.h"
#include "models/read_record.h"

CollectionReference WastageService::wastage() const
{
    return storeCollection(m_database, m_activeStore, QStringLiteral("wastage"));
}

QCoro::Task<> WastageService::logWastage(WastageModel entry) const
{
    co_await m_guard.requireAction(route, PermissionAction::create);
    const CollectionReference entries = wastage();
    const Database database = m_database.database();
    WriteBatch batch = database.batch();
    batch.set(entries.doc(entry.id), entry.toFirestore());
    // An entry without an ingredient id changes no stock. With one, a quantity of 2 goes out as an
    // increment of -2, so a stock of 10 ends at 8 without being read first.
    if (!entry.ingredientId.isEmpty()) {
        const CollectionReference ingredients = storeCollection(m_database, m_activeStore, QStringLiteral("ingredients"));
        QVariantMap stock;
        stock.insert(QStringLiteral("currentStock"), AppFieldValue::increment(database, -entry.quantity));
        stock.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database));
        batch.update(ingredients.doc(entry.ingredientId), stock);
    }
    const QString timeoutLine = QStringLiteral("⚠️ Wastage write timed out; treating as queued local write");
    co_await commitWithOfflineFallback(batch.commit(), m_clock, timeoutLine);
}

SnapshotStream<QList<WastageModel>> WastageService::read(const Query& query) const
{
    // The mapping runs after this call has returned, so it captures the clock and not `this`: the
    // clock has to outlive the stream.
    const Clock& clock = m_clock;
    return mapStream<QList<WastageModel>>(
        query.snapshots(), [&clock](const QuerySnapshot& snapshot) { return readRecords<WastageModel>(snapshot, clock); });
}

SnapshotStream<QList<WastageModel>> WastageService::recentWastageStream() const
{
    // The descending order is what makes the limit keep the newest entries instead of the oldest.
    return read(wastage().orderBy(FieldPath(QStringLiteral("date")), true).limit(recentLimit));
}

SnapshotStream<QList<WastageModel>> WastageService::wastageForDateRange(Timestamp start, Timestamp end) const
{
    const FieldPath date(QStringLiteral("date"));
    const QVariant from = QVariant::fromValue(start);
    const QVariant to = QVariant::fromValue(end);
    return read(wastage()
                    .where(date, FilterOperator::IsGreaterThanOrEqualTo, from)
                    .where(date, FilterOperator::IsLessThanOrEqualTo, to));
}
