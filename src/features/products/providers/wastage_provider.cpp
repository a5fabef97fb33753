/*
 * Each build makes a WastageService through storeServiceOf and returns its recent entries.
 */
#include "features/products/providers/wastage_provider.h"

#include "features/products/providers/store_service_of.h"

SnapshotStream<QList<WastageModel>> WastageProvider::build(ProviderRef ref)
{
    return storeServiceOf<WastageService>(ref).recentWastageStream();
}
