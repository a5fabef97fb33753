/*
 * Streams the store's products as records and supplies the single product, the writer and the
 * pending-write flags that go with them. For the list, each query answer passes three steps:
 * prepare copies the documents out of the snapshot, read parses the copies in the background, and
 * listed stores the answer's store id and flags in the provider before handing on the products.
 * The flags have a provider of their own, which is refreshed only when they change. Each build
 * picks the store in the same way: the demo store during a demo, else the result of storeOf.
 */
#include "features/products/providers/products_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/data/safe_snapshots.h"
#include "core/data/snapshot_records.h"
#include "core/providers/provider_scope.h"
#include "core/providers/stream_values.h"
#include "core/services/sync/sync_status_service.h"
#include "core/utils/clock.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "models/read_record.h"

namespace {

// A clock stopped at the moment an answer came, for reading its documents off the UI thread.
class ReadingClock final : public Clock
{
public:
    // Keeps a reference to the running clock, which must therefore outlive this one.
    ReadingClock(Timestamp at, Clock& running) : m_at(at), m_running(running) {}
    // All records of one answer see the same time, however long parsing them takes.
    Timestamp now() const override { return m_at; }
    std::unique_ptr<ClockAlarm> callAfter(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        // Only the reading of time is frozen; alarms are left to the real clock.
        return m_running.callAfter(delay, std::move(callback));
    }

private:
    Timestamp m_at;
    Clock& m_running;
};

// One answer's documents as the background reads them: ids, fields and paths, nothing of the
// engine; and the ids whose writes the store of record has not confirmed.
struct ProductDocuments
{
    // ids, paths and data run in parallel: index i means the same document in all three, so they
    // must be filled together.
    QStringList ids;
    QStringList paths;
    // An entry is empty when its document has no data; productsOf turns that into an error.
    QList<std::optional<QVariantMap>> data;
    Timestamp readAt;
    // Stays empty when documentsOf is called without withPending, as it is during a demo.
    QMap<QString, bool> pending;
};

// What one answer lists: the records and their pending-write flags, which reach their readers together.
struct ListedProducts
{
    QList<ProductModel> products;
    QMap<QString, bool> pending;

    // Compares the flags as well as the products, so an answer in which only a write was confirmed
    // still counts as a change and its new flags get through.
    friend bool operator==(const ListedProducts&, const ListedProducts&) = default;
};

// Copies what the parser needs, so nothing of the snapshot has to be touched in the background.
// The time is taken here, when the answer arrives, and not when parsing begins.
ProductDocuments documentsOf(const QuerySnapshot& snapshot, const Clock& clock, bool withPending)
{
    ProductDocuments documents;
    documents.readAt = clock.now();
    if (withPending)
        documents.pending = pendingWritesOf(snapshot);
    documents.ids.reserve(snapshot.size());
    documents.paths.reserve(snapshot.size());
    documents.data.reserve(snapshot.size());
    for (const DocumentSnapshot& document : snapshot.docs()) {
        documents.ids.append(document.id());
        documents.paths.append(document.reference().path());
        documents.data.append(document.data());
    }
    return documents;
}

// As readRecords reads them: a document that cannot be read fails the list.
ListedProducts productsOf(const ProductDocuments& documents, Clock& running)
{
    const ReadingClock clock(documents.readAt, running);
    // The flags travel with the products, so both always describe the same answer.
    ListedProducts listed{{}, documents.pending};
    QList<ProductModel>& products = listed.products;
    products.reserve(documents.ids.size());
    for (qsizetype i = 0; i < documents.ids.size(); ++i) {
        // One missing document stops the whole list: with 500 documents and number 7 empty, no
        // product is returned, and the error names the path of number 7.
        if (!documents.data.at(i))
            throw DatabaseError(DatabaseError::Kind::Internal,
                                QStringLiteral("Type error: document %1 does not exist").arg(documents.paths.at(i)));
        ReadResult<ProductModel> read = ProductModel::fromFirestore(documents.ids.at(i), *documents.data.at(i), clock);
        if (!read)
            throw DatabaseError(DatabaseError::Kind::Internal, read.error());
        products.append(read.take());
    }
    return listed;
}

}  // namespace

// With active store "s1" the result is "s1"; with no active store and user "u1" it is "u1"; with
// neither it is none. The user id is read only when no store is active.
std::optional<QString> ProductsProvider::storeOf(ProviderRef& ref)
{
    const QString store = ref.activeStoreId();
    if (!store.isEmpty())
        return store;
    const QString user = ref.userId();
    return user.isEmpty() ? std::nullopt : std::optional<QString>(user);
}

SnapshotStream<QList<ProductModel>> ProductsProvider::build(ProviderRef ref)
{
    // Called for its effect alone: it ties this build to the demo generation, so a demo's start,
    // end or reset builds the stream again.
    ref.demoGeneration();
    const AppDatabase& database = ref.service<AppDatabase>();
    Clock& clock = ref.service<Clock>();
    // The demo check comes first, so a demo shows its own store even while a real one is active.
    const std::optional<QString> store =
        database.isDemo() ? std::optional<QString>(QString::fromLatin1(ActiveStoreManager::demoStoreId)) : storeOf(ref);
    const Query query =
        database.database().collection(ProductsService::productsPath(store)).orderBy(FieldPath(QStringLiteral("name")));
    // The catalogue may hold tens of thousands: its documents are read into records off the UI
    // thread, and an answer that did not change reaches nobody.
    const auto read = [running = &clock](const ProductDocuments& documents) { return productsOf(documents, *running); };
    // Runs before the list is handed on, so a reader of the new list finds the matching store id
    // and flags. The store id is the one this build queried, captured by value; with no store it
    // is an empty string.
    const auto listed = [this, listedStore = store.value_or(QString())](const ListedProducts& answer) {
        m_listedStoreId = listedStore;
        takePendingWrites(answer.pending);
        return answer.products;
    };
    if (database.isDemo()) {
        // Clears flags left from the real store at once, without waiting for the demo's first
        // answer. The demo's prepare step collects none and reports nothing to the sync status.
        takePendingWrites({});
        const auto prepare = [running = &clock](const QuerySnapshot& snapshot) { return documentsOf(snapshot, *running, false); };
        return mapStream<QList<ProductModel>>(readInBackground<ListedProducts>(query.snapshots(), prepare, read), listed);
    }
    SyncStatusService& syncStatus = ref.service<SyncStatusService>();
    // The snapshot is reported to the sync status here because the later steps see only the copied
    // documents.
    const auto prepare = [running = &clock, status = &syncStatus](const QuerySnapshot& snapshot) {
        status->reportSnapshot(QStringLiteral("products"), snapshot);
        return documentsOf(snapshot, *running, true);
    };
    return mapStream<QList<ProductModel>>(readInBackground<ListedProducts>(safeSnapshots(database, query), prepare, read),
                                          listed);
}

void ProductsProvider::takePendingWrites(QMap<QString, bool> pending)
{
    // Without this check each answer would refresh the flags' readers, even when no flag had
    // changed.
    if (pending == m_pendingWrites)
        return;
    // Stored before the refresh, because the flags' provider reads pendingWrites() when it is
    // built again.
    m_pendingWrites = std::move(pending);
    // There may be no scope, or no flags provider in it. Nothing is lost then, as a later build
    // reads the stored map.
    if (ProductsSyncStatusProvider* flags = scope() ? scope()->find<ProductsSyncStatusProvider>() : nullptr)
        flags->refresh();
}

// Watches the products provider, so its changes of state lead to a new build here as well as the
// refresh from takePendingWrites.
QMap<QString, bool> ProductsSyncStatusProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const ProductsProvider& products = ref.watch<ProductsProvider>();
    // Passes the list's error on as this provider's own, so readers do not take old flags for
    // current ones.
    if (products.hasError())
        std::rethrow_exception(products.error());
    return products.pendingWrites();
}

// The store is fixed when the service is made, so the demo state and the store are read together,
// in one build.
std::shared_ptr<ProductsService> ProductsServiceProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const AppDatabase& database = ref.service<AppDatabase>();
    const bool demo = database.isDemo();
    const std::optional<QString> store =
        demo ? std::optional<QString>(QString::fromLatin1(ActiveStoreManager::demoStoreId)) : ProductsProvider::storeOf(ref);
    return std::make_shared<ProductsService>(database, ref.service<const ModuleMutationGuard>(), ref.service<Clock>(), demo,
                                             store);
}

// The provider's key is the document id within the store's products collection.
SnapshotStream<std::optional<ProductModel>> ProductByIdProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const AppDatabase& database = ref.service<AppDatabase>();
    const Clock& clock = ref.service<Clock>();
    const std::optional<QString> store =
        database.isDemo() ? std::optional<QString>(QString::fromLatin1(ActiveStoreManager::demoStoreId)) : ProductsProvider::storeOf(ref);
    const DocumentReference document =
        database.database().collection(ProductsService::productsPath(store)).doc(ref.key().toString());
    // A document that does not exist gives an empty value and is no error, so a deleted product
    // shows as nothing. A document that exists but cannot be parsed throws, with its path in the
    // message.
    return mapStream<std::optional<ProductModel>>(safeDocSnapshots(database, document), [&clock](const DocumentSnapshot& snapshot) {
        if (!snapshot.exists())
            return std::optional<ProductModel>();
        ReadResult<ProductModel> read = ProductModel::fromFirestore(snapshot.id(), *snapshot.data(), clock);
        if (!read.ok())
            throw DatabaseError(DatabaseError::Kind::Internal, QStringLiteral("Unreadable record ") + snapshot.reference().path() +
                                                                   QStringLiteral(": ") + read.error());
        return std::optional<ProductModel>(read.take());
    });
}
