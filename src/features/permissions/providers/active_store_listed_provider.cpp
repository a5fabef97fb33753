/*
 * Turns the existence of the active store's entry under the user's store list path into a live
 * bool, with a fixed false where there is nothing to look up.
 */
#include "features/permissions/providers/active_store_listed_provider.h"

#include "core/data/app_database.h"
#include "core/providers/stream_values.h"
#include "features/permissions/services/store_access.h"

SnapshotStream<bool> ActiveStoreListedProvider::build(ProviderRef ref)
{
    // Called for the dependency alone; the returned number is not used.
    ref.demoGeneration();
    const QString uid = ref.userId();
    const QString storeId = ref.activeStoreId();
    const AppDatabase& database = ref.service<AppDatabase>();
    if (database.isDemo() || uid.isEmpty() || storeId.isEmpty())
        return singleValueStream(false);
    return mapStream<bool>(database.database().doc(StoreAccess::storeListPath(uid) + QLatin1Char('/') + storeId).snapshots(),
                           [](const DocumentSnapshot& entry) { return entry.exists(); });
}
