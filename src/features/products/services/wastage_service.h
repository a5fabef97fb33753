#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/timestamp.h"
#include "models/wastage_model.h"

#include <QCoroTask>
#include <QList>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// The store's wastage log, under the store active when a stream is made or a write starts.
class WastageService
{
public:
    static inline const QString route = QStringLiteral("/wastage");
    static constexpr int recentLimit = 50;

    WastageService(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                   const ModuleMutationGuard& guard)
        : m_database(database), m_activeStore(activeStore), m_clock(clock), m_guard(guard) {}

    // Guarded by create on "/wastage". One batch: the entry and, when it names an ingredient,
    // that ingredient's stock lowered by an atomic increment with the server's change time; an
    // ingredient that no longer exists fails the whole batch. Waits at most 8 seconds, then
    // counts as queued.
    QCoro::Task<> logWastage(WastageModel entry) const;

    // The 50 latest entries by date, live. Fails with "No active store selected." without a store.
    SnapshotStream<QList<WastageModel>> recentWastageStream() const;
    // Every entry dated from `start` to `end`, both included, of every status, live.
    SnapshotStream<QList<WastageModel>> wastageForDateRange(Timestamp start, Timestamp end) const;

private:
    CollectionReference wastage() const;
    SnapshotStream<QList<WastageModel>> read(const Query& query) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    Clock& m_clock;
    const ModuleMutationGuard& m_guard;
};
