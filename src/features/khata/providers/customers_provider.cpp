/*
 * Feeds the ledger's screens with customers, entries, counts and sync states from one of two
 * sources. Each build first calls followedDemo, which notes what the provider depends on and picks
 * the source: the demo database when it returns one, else the offline storage service. Demo
 * documents are decoded here, while the storage service's results are returned as they come. A
 * provider's key carries the customer id, with a limit as well for a page of entries.
 */
#include "features/khata/providers/customers_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/data/snapshot_records.h"
#include "core/data/storage/storage_queries.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"

namespace {

// Notes the keys every ledger stream follows; the demo database during a demo, else none.
const AppDatabase* followedDemo(ProviderRef& ref)
{
    // These values are read for their effect: reading them through ref ties the provider to them,
    // so it is built again when one changes. They come before the demo check so that both branches
    // are followed.
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    const AppDatabase& database = ref.service<AppDatabase>();
    return database.isDemo() ? &database : nullptr;
}

// Demo records lie under the fixed demo store id, not under the active store.
QString demoCollection(const QString& name)
{
    return QStringLiteral("users/%1/%2").arg(QLatin1String(ActiveStoreManager::demoStoreId), name);
}

}  // namespace

SnapshotStream<QList<CustomerModel>> CustomersProvider::build(ProviderRef ref)
{
    return streamFor(ref);
}

// Takes the caller's ref, so the dependencies are noted for the provider that asks;
// SortedCustomersProvider uses it to follow the same keys as this one.
SnapshotStream<QList<CustomerModel>> CustomersProvider::streamFor(ProviderRef& ref)
{
    const AppDatabase* demo = followedDemo(ref);
    if (!demo)
        return ref.service<OfflineStorageService>().customersStream();
    const Clock& clock = ref.service<Clock>();
    const Query query =
        demo->database().collection(demoCollection(QStringLiteral("customers"))).orderBy(FieldPath(QStringLiteral("name")));
    // A customer that can't be decoded is skipped and the others are still listed.
    return mapStream<QList<CustomerModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return recordsOf<CustomerModel>(
            snapshot,
            [&clock](const DocumentSnapshot& d) { return CustomerModel::fromFirestore(d.id(), *d.data(), clock); },
            UnreadableDocument::Skip);
    });
}

SnapshotStream<std::optional<CustomerModel>> CustomerProvider::build(ProviderRef ref)
{
    const QString customerId = ref.key().toString();
    const AppDatabase* demo = followedDemo(ref);
    if (!demo)
        return ref.service<OfflineStorageService>().customerStream(customerId);
    const Clock& clock = ref.service<Clock>();
    return mapStream<std::optional<CustomerModel>>(
        demo->database().doc(demoCollection(QStringLiteral("customers")) + QLatin1Char('/') + customerId).snapshots(),
        [&clock](const DocumentSnapshot& snapshot) -> std::optional<CustomerModel> {
            // Comes before the data is dereferenced, since a document that doesn't exist has none.
            // An unreadable customer also gives an empty result, not an error.
            if (!snapshot.exists())
                return std::nullopt;
            auto customer = CustomerModel::fromFirestore(snapshot.id(), *snapshot.data(), clock);
            if (!customer.ok())
                return std::nullopt;
            return customer.take();
        });
}

// A map rather than a plain id, which is how build tells the two kinds of key apart. Pages of
// different limits have different keys.
QVariant CustomerTransactionsProvider::pageKey(const QString& customerId, int limit)
{
    return QVariantMap{{QStringLiteral("customerId"), customerId}, {QStringLiteral("limit"), limit}};
}

SnapshotStream<QList<TransactionModel>> CustomerTransactionsProvider::build(ProviderRef ref)
{
    const QVariantMap page = ref.key().toMap();
    // A plain text key converts to an empty map, so "c1" means customer c1 with streamLimit, while
    // pageKey("c1", 200) gives the same customer with a limit of 200. The limit is passed to the
    // offline storage only.
    const QString customerId = page.isEmpty() ? ref.key().toString() : page.value(QStringLiteral("customerId")).toString();
    const int limit = page.isEmpty() ? StorageQueries::streamLimit : page.value(QStringLiteral("limit")).toInt();
    const AppDatabase* demo = followedDemo(ref);
    if (!demo)
        return ref.service<OfflineStorageService>().customerTransactionsStream(customerId, limit);
    const Clock& clock = ref.service<Clock>();
    const Query query = demo->database()
                            .collection(demoCollection(QStringLiteral("transactions")))
                            .where(QStringLiteral("customerId"), FilterOperator::IsEqualTo, customerId)
                            .orderBy(FieldPath(QStringLiteral("createdAt")), true);
    return mapStream<QList<TransactionModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return recordsOf<TransactionModel>(
            snapshot, [&clock](const DocumentSnapshot& d) { return TransactionModel::fromFirestore(*d.data(), clock); },
            UnreadableDocument::Skip);
    });
}

QCoro::Task<qint64> CustomerEntryCountProvider::build(ProviderRef ref)
{
    const QString customerId = ref.key().toString();
    const AppDatabase* demo = followedDemo(ref);
    if (!demo)
        co_return co_await ref.service<OfflineStorageService>().customerTransactionCount(customerId);
    // An aggregate query has the database do the counting, so the entries themselves are not
    // fetched.
    const AggregateQuerySnapshot counted = co_await demo->database()
                                               .collection(demoCollection(QStringLiteral("transactions")))
                                               .where(QStringLiteral("customerId"), FilterOperator::IsEqualTo, customerId)
                                               .count()
                                               .get();
    co_return counted.count;
}

SnapshotStream<QMap<QString, bool>> CustomersSyncStatusProvider::build(ProviderRef ref)
{
    // The demo has no unsent writes to report, so one empty map stands for the whole stream.
    if (followedDemo(ref))
        return singleValueStream(QMap<QString, bool>());
    return ref.service<OfflineStorageService>().customersSyncStream();
}
