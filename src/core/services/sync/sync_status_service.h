#pragma once
#include "core/async/broadcast.h"
#include "core/services/sync/sync_status.h"

#include <QObject>

class Clock;
class DatabaseSyncEvents;
class QuerySnapshot;

// Per collection, how many documents of the last delivered snapshot still carry writes the
// server has not confirmed, and the writes it refused. The lists' streams report what they
// deliver; the sync indicator, details sheet and offline banner show the totals. The figures
// last for the whole process: a store switch, a sign-out or a demo does not clear them.
class SyncStatusService : public QObject
{
    Q_OBJECT
public:
    // The most recent refusals kept on record.
    static constexpr int keptRejections = 20;

    explicit SyncStatusService(Clock& clock, QObject* parent = nullptr);

    // Replaces the collection's figures and broadcasts the new status.
    void updateCollection(const QString& collection, bool hasPendingWrites, int totalCount, int unsyncedCount);
    // The figures of one snapshot a stream delivered: its own flag, its documents, and those
    // of them with pending writes.
    void reportSnapshot(const QString& collection, const QuerySnapshot& snapshot);
    // A write the store of record refused after it had been applied on the device.
    void reportRejectedWrite(const QStringList& paths, const QString& message);
    // Reports every write the engine's store of record refuses from now on.
    void followRejections(DatabaseSyncEvents& events);

    GlobalSyncStatus status() const;
    // Every status from now on (no replay), delivered asynchronously.
    SnapshotStream<GlobalSyncStatus> statusStream() const { return m_broadcast.stream(); }

private:
    void broadcast();

    Clock& m_clock;
    QList<CollectionSyncStatus> m_statuses;
    QList<RejectedWrite> m_rejections;
    Broadcast<GlobalSyncStatus> m_broadcast;
};
