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
    ref.demoGeneration();
    const AppDatabase& database = ref.service<AppDatabase>();
    const Clock& clock = ref.service<Clock>();
    const std::optional<QString> store =
        database.isDemo() ? std::optional<QString>(QString::fromLatin1(ActiveStoreManager::demoStoreId)) : storeOf(ref);
    const auto read = [this, &clock, listed = store.value_or(QString())](const QuerySnapshot& snapshot) {
        QList<ProductModel> products = readRecords<ProductModel>(snapshot, clock);
        m_listedStoreId = listed;
        return products;
    };
    const Query query =
        database.database().collection(ProductsService::productsPath(store)).orderBy(FieldPath(QStringLiteral("name")));
    if (database.isDemo()) {
        takePendingWrites({});
        return mapStream<QList<ProductModel>>(query.snapshots(), read);
    }
    SyncStatusService& syncStatus = ref.service<SyncStatusService>();
    return mapStream<QList<ProductModel>>(safeSnapshots(database, query), [this, read, &syncStatus](const QuerySnapshot& snapshot) {
        QList<ProductModel> products = read(snapshot);
        syncStatus.reportSnapshot(QStringLiteral("products"), snapshot);
        takePendingWrites(pendingWritesOf(snapshot));
        return products;
    });
}

void ProductsProvider::takePendingWrites(QMap<QString, bool> pending)
{
    if (pending == m_pendingWrites)
        return;
    m_pendingWrites = std::move(pending);
    if (ProductsSyncStatusProvider* flags = scope() ? scope()->find<ProductsSyncStatusProvider>() : nullptr)
        flags->refresh();
}

QMap<QString, bool> ProductsSyncStatusProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const ProductsProvider& products = ref.watch<ProductsProvider>();
    if (products.hasError())
        std::rethrow_exception(products.error());
    return products.pendingWrites();
}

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

SnapshotStream<std::optional<ProductModel>> ProductByIdProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const AppDatabase& database = ref.service<AppDatabase>();
    const Clock& clock = ref.service<Clock>();
    const std::optional<QString> store =
        database.isDemo() ? std::optional<QString>(QString::fromLatin1(ActiveStoreManager::demoStoreId)) : ProductsProvider::storeOf(ref);
    const DocumentReference document =
        database.database().collection(ProductsService::productsPath(store)).doc(ref.key().toString());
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
