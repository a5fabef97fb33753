/*
 * Each build makes a ComboService through storeServiceOf and returns one of its streams, the
 * available combos or the whole list.
 */
#include "features/products/providers/available_combos_provider.h"

#include "features/products/providers/store_service_of.h"

SnapshotStream<QList<ComboModel>> AvailableCombosProvider::build(ProviderRef ref)
{
    return storeServiceOf<ComboService>(ref).availableCombosStream();
}

SnapshotStream<QList<ComboModel>> CombosStreamProvider::build(ProviderRef ref)
{
    return storeServiceOf<ComboService>(ref).combosStream();
}
