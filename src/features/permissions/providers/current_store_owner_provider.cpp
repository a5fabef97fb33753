/*
 * Answers ownership from the cheapest source that can settle it: the demo flag, then the ids
 * alone, then the live store document.
 */
#include "features/permissions/providers/current_store_owner_provider.h"

#include "core/data/app_database.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/store_access.h"

SnapshotStream<bool> CurrentStoreOwnerProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const QString uid = ref.userId();
    const QString storeId = ref.activeStoreId();
    const AppDatabase& database = ref.service<AppDatabase>();
    if (database.isDemo())
        return singleValueStream(true);
    if (uid.isEmpty() || storeId.isEmpty())
        return singleValueStream(false);
    // With no document passed, only the ids can decide; a match here spares the read.
    if (StoreAccess::isStoreOwner(storeId, uid, std::nullopt))
        return singleValueStream(true);
    // The ids are captured by value because the callback runs after build() has returned.
    return mapStream<bool>(database.database().doc(QStringLiteral("users/") + storeId).snapshots(),
                           [storeId, uid](const DocumentSnapshot& store) {
                               return StoreAccess::isStoreOwner(storeId, uid, store.data());
                           });
}
