#include "features/products/providers/available_combos_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/utils/clock.h"
#include "features/permissions/services/module_mutation_guard.h"

namespace {
ComboService comboServiceOf(ProviderRef& ref)
{
    ref.demoGeneration();
    return ComboService(ref.service<AppDatabase>(), ref.service<ActiveStoreManager>(), ref.service<Clock>(),
                        ref.service<const ModuleMutationGuard>());
}
}

SnapshotStream<QList<ComboModel>> AvailableCombosProvider::build(ProviderRef ref)
{
    return comboServiceOf(ref).availableCombosStream();
}

SnapshotStream<QList<ComboModel>> CombosStreamProvider::build(ProviderRef ref)
{
    return comboServiceOf(ref).combosStream();
}
