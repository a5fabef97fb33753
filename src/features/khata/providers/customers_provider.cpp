#include "features/khata/providers/customers_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/data/snapshot_records.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"

SnapshotStream<QList<CustomerModel>> CustomersProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    const AppDatabase& database = ref.service<AppDatabase>();
    if (!database.isDemo())
        return ref.service<OfflineStorageService>().customersStream();
    const Clock& clock = ref.service<Clock>();
    const Query query = database.database()
                            .collection(QStringLiteral("users/%1/customers").arg(QLatin1String(ActiveStoreManager::demoStoreId)))
                            .orderBy(FieldPath(QStringLiteral("name")));
    return mapStream<QList<CustomerModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return recordsOf<CustomerModel>(
            snapshot,
            [&clock](const DocumentSnapshot& d) { return CustomerModel::fromFirestore(d.id(), *d.data(), clock); },
            UnreadableDocument::Skip);
    });
}
