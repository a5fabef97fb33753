#include "features/hotels/providers/current_store_owner_provider.h"

#include "app/app_context.h"
#include "core/providers/stream_values.h"

SnapshotStream<bool> CurrentStoreOwnerProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const QString uid = ref.userId();
    const QString storeId = ref.activeStoreId();
    const AppDatabase& database = ref.context().database();
    if (database.isDemo())
        return singleValueStream(true);
    if (uid.isEmpty() || storeId.isEmpty())
        return singleValueStream(false);
    if (storeId == uid)
        return singleValueStream(true);
    return mapStream<bool>(database.database().doc(QStringLiteral("users/") + storeId).snapshots(),
                           [uid](const DocumentSnapshot& store) {
                               const std::optional<QVariantMap> data = store.data();
                               return data && data->value(QStringLiteral("ownerUid")) == QVariant(uid);
                           });
}
