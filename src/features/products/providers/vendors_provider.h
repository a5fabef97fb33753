#pragma once
#include "core/providers/provider.h"
#include "features/products/services/vendor_service.h"
#include "models/vendor_model.h"

#include <QList>

// Every vendor of the store by name, live.
// Made again on a demo's start, end or reset; otherwise it keeps the store that was active
// when it was made.
class VendorsProvider : public StreamProvider<QList<VendorModel>>
{
    SnapshotStream<QList<VendorModel>> build(ProviderRef ref) override;
};
