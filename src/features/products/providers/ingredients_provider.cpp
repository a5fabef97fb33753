/*
 * Each build makes an IngredientService through storeServiceOf and returns its ingredient stream.
 */
#include "features/products/providers/ingredients_provider.h"

#include "features/products/providers/store_service_of.h"

SnapshotStream<QList<IngredientModel>> IngredientsProvider::build(ProviderRef ref)
{
    return storeServiceOf<IngredientService>(ref).ingredientsStream();
}
