/*
 * Each build makes a VendorService through storeServiceOf and returns its vendor stream.
 */
#include "features/products/providers/vendors_provider.h"

#include "features/products/providers/store_service_of.h"

SnapshotStream<QList<VendorModel>> VendorsProvider::build(ProviderRef ref)
{
    return storeServiceOf<VendorService>(ref).vendorsStream();
}
