#pragma once
#include "core/providers/provider.h"
#include "features/products/services/ingredient_service.h"
#include "models/ingredient_model.h"

#include <QList>

// Every ingredient of the store by name, live.
// Made again on a demo's start, end or reset; otherwise it keeps the store that was active
// when it was made.
class IngredientsProvider : public StreamProvider<QList<IngredientModel>>
{
    SnapshotStream<QList<IngredientModel>> build(ProviderRef ref) override;
};
