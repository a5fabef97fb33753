#include "features/products/providers/available_combos_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/utils/clock.h"
#include "features/products/services/combo_service.h"

SnapshotStream<QList<ComboModel>> AvailableCombosProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    return ComboService(ref.service<AppDatabase>(), ref.service<ActiveStoreManager>(), ref.service<Clock>())
        .availableCombosStream();
}
