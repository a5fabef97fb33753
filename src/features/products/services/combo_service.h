#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "models/combo_model.h"

#include <QCoroTask>
#include <QList>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// The store's combos: the demo database's during a demo, the cloud's otherwise, under the
// store that is active when a stream is made or a write starts. Every write first passes the
// mutation guard on "/products" and then awaits the acknowledgement without a limit; a refusal
// or a failure reaches the caller.
class ComboService
{
public:
    ComboService(const AppDatabase& database, const ActiveStoreManager& activeStore, const Clock& clock,
                 const ModuleMutationGuard& guard)
        : m_database(database), m_activeStore(activeStore), m_clock(clock), m_guard(guard) {}

    // The combos the till offers, live: every one whose "isAvailable" is not false, a combo
    // stored without the field included, in document id order; every change brings the whole
    // list. Fails with "No active store selected." without a store.
    SnapshotStream<QList<ComboModel>> availableCombosStream() const;
    // Every combo, newest first, live.
    SnapshotStream<QList<ComboModel>> combosStream() const;

    // Sets the combo's document to its whole map.
    QCoro::Task<> createCombo(ComboModel combo) const;
    // Updates the combo's document with its whole map; fails when there is none.
    QCoro::Task<> updateCombo(ComboModel combo) const;
    QCoro::Task<> deleteCombo(QString comboId) const;
    // Writes only "isAvailable".
    QCoro::Task<> toggleAvailability(QString comboId, bool isAvailable) const;

private:
    CollectionReference combos() const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const Clock& m_clock;
    const ModuleMutationGuard& m_guard;
};
