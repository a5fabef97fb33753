/*
 * Streams a store's ingredients and writes single records under the ids their models carry. Each
 * call resolves the collection anew, and the writes do so only after the guard has passed, so a
 * refused write never reaches the database.
 */
#include "features/products/services/ingredient_service.h"

#include "core/providers/stream_values.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/data/store_collection.h"
#include "models/read_record.h"

CollectionReference IngredientService::ingredients() const
{
    return storeCollection(m_database, m_activeStore, QStringLiteral("ingredients"));
}

SnapshotStream<QList<IngredientModel>> IngredientService::ingredientsStream() const
{
    // Captured in place of `this`, so a stream can outlive the service but not the clock.
    const Clock& clock = m_clock;
    const Query query = ingredients().orderBy(FieldPath(QStringLiteral("name")));
    return mapStream<QList<IngredientModel>>(
        query.snapshots(), [&clock](const QuerySnapshot& snapshot) { return readRecords<IngredientModel>(snapshot, clock); });
}

// The record is taken by value because the coroutine still needs it after waiting for the guard.
QCoro::Task<> IngredientService::createIngredient(IngredientModel ingredient) const
{
    co_await m_guard.requireAction(route, PermissionAction::create);
    const QVariantMap data = ingredient.toFirestore();
    co_await ingredients().doc(ingredient.id).set(data);
}

QCoro::Task<> IngredientService::updateIngredient(IngredientModel ingredient) const
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    const QVariantMap data = ingredient.toFirestore();
    co_await ingredients().doc(ingredient.id).update(data);
}

QCoro::Task<> IngredientService::deleteIngredient(QString ingredientId) const
{
    co_await m_guard.requireAction(route, PermissionAction::delete_);
    co_await ingredients().doc(ingredientId).remove();
}
