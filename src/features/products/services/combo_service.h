#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "models/combo_model.h"

#include <QList>

class ActiveStoreManager;
class AppDatabase;
class Clock;

// The store's combos: the demo database's during a demo, the cloud's otherwise, under the
// store that is active when a stream is made.
class ComboService
{
public:
    ComboService(const AppDatabase& database, const ActiveStoreManager& activeStore, const Clock& clock)
        : m_database(database), m_activeStore(activeStore), m_clock(clock) {}

    // The combos whose "isAvailable" is true, in document id order, live; every change brings
    // the whole list. A combo stored without the field reads as available but is not matched.
    // Fails with "No active store selected." without a store.
    SnapshotStream<QList<ComboModel>> availableCombosStream() const;

private:
    CollectionReference combos() const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const Clock& m_clock;
};
