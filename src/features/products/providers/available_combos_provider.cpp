#include "features/products/providers/available_combos_provider.h"

#include "app/app_context.h"
#include "features/products/services/combo_service.h"

SnapshotStream<QList<ComboModel>> AvailableCombosProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    AppContext& context = ref.context();
    return ComboService(context.database(), context.activeStore(), context.clock()).availableCombosStream();
}
