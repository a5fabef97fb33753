#pragma once
#include "core/providers/provider.h"
#include "features/products/services/wastage_service.h"
#include "models/wastage_model.h"

#include <QList>

// The store's 50 latest wastage entries by date, live.
// Made again on a demo's start, end or reset; otherwise it keeps the store that was active
// when it was made.
class WastageProvider : public StreamProvider<QList<WastageModel>>
{
    SnapshotStream<QList<WastageModel>> build(ProviderRef ref) override;
};
