#include "features/khata/providers/customers_provider.h"

#include "app/app_context.h"
#include "core/data/snapshot_records.h"
#include "core/providers/stream_values.h"

SnapshotStream<QList<CustomerModel>> CustomersProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    AppContext& context = ref.context();
    const AppDatabase& database = context.database();
    if (!database.isDemo())
        return context.offlineStorage().customersStream();
    const Clock& clock = context.clock();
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
