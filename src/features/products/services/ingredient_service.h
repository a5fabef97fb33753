#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "models/ingredient_model.h"

#include <QCoroTask>
#include <QList>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// The store's ingredients, under the store active when a stream is made or a write starts.
// Every write passes the mutation guard on "/ingredients", sends the whole record and awaits
// the acknowledgement without a limit; a refusal or a failure reaches the caller.
class IngredientService
{
public:
    static inline const QString route = QStringLiteral("/ingredients");

    IngredientService(const AppDatabase& database, const ActiveStoreManager& activeStore, const Clock& clock,
                      const ModuleMutationGuard& guard)
        : m_database(database), m_activeStore(activeStore), m_clock(clock), m_guard(guard) {}

    // Every ingredient by name, live. Fails with "No active store selected." without a store.
    SnapshotStream<QList<IngredientModel>> ingredientsStream() const;

    QCoro::Task<> createIngredient(IngredientModel ingredient) const;
    // Fails when the ingredient's document no longer exists.
    QCoro::Task<> updateIngredient(IngredientModel ingredient) const;
    QCoro::Task<> deleteIngredient(QString ingredientId) const;

private:
    CollectionReference ingredients() const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const Clock& m_clock;
    const ModuleMutationGuard& m_guard;
};
