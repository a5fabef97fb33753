#pragma once
#include "core/providers/provider.h"
#include "features/products/services/combo_service.h"
#include "models/combo_model.h"

#include <QList>

// The combos the till offers, live. Made again on a demo's start, end or reset; otherwise it
// keeps the store that was active when it was made, and the tills hold it only while their
// combos sheet is open, so each opening reads the store active then.
class AvailableCombosProvider : public StreamProvider<QList<ComboModel>>
{
    SnapshotStream<QList<ComboModel>> build(ProviderRef ref) override;
};

// Every combo of the store, newest first, live, for the combo screen; bound like the above.
class CombosStreamProvider : public StreamProvider<QList<ComboModel>>
{
    SnapshotStream<QList<ComboModel>> build(ProviderRef ref) override;
};
