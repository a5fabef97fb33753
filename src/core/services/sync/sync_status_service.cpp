/*
 * Gathers the figures of list snapshots and the refused writes, and sends a complete status to the
 * listeners after each report. Both kinds of report end in broadcast(), which passes on what
 * status() builds from the two lists.
 */
#include "core/services/sync/sync_status_service.h"

#include "core/data/db/database_sync_events.h"
#include "core/data/db/snapshots.h"
#include "core/utils/clock.h"

#include <algorithm>

SyncStatusService::SyncStatusService(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

void SyncStatusService::updateCollection(const QString& collection, bool hasPendingWrites, int totalCount,
                                         int unsyncedCount)
{
    const CollectionSyncStatus entry{collection, totalCount, unsyncedCount, hasPendingWrites};
    auto existing = std::find_if(m_statuses.begin(), m_statuses.end(),
                                 [&](const CollectionSyncStatus& status) { return status.collection == collection; });
    // Replacing the entry in place keeps the collections in the order they first reported.
    if (existing != m_statuses.end())
        *existing = entry;
    else
        m_statuses.append(entry);
    broadcast();
}

void SyncStatusService::reportSnapshot(const QString& collection, const QuerySnapshot& snapshot)
{
    const auto unsynced = std::count_if(snapshot.docs().begin(), snapshot.docs().end(),
                                        [](const DocumentSnapshot& document) { return document.metadata().hasPendingWrites; });
    // The pending flag comes from the snapshot's own metadata, not from the count; three documents
    // with one unconfirmed give a total of 3 and 1 unsynced.
    updateCollection(collection, snapshot.metadata().hasPendingWrites, int(snapshot.size()), int(unsynced));
}

void SyncStatusService::reportRejectedWrite(const QStringList& paths, const QString& message)
{
    m_rejections.append(RejectedWrite{paths, message, m_clock.now()});
    // The oldest refusals sit at the front and go first: a 21st one pushes out the first.
    if (m_rejections.size() > keptRejections)
        m_rejections.remove(0, m_rejections.size() - keptRejections);
    broadcast();
}

void SyncStatusService::followRejections(DatabaseSyncEvents& events)
{
    // The engine reports on its own thread; the figures change on this one.
    connect(&events, &DatabaseSyncEvents::writeRejected, this,
            [this](const WriteRejection& rejection) { reportRejectedWrite(rejection.paths, rejection.message); });
}

GlobalSyncStatus SyncStatusService::status() const
{
    return GlobalSyncStatus(m_statuses, m_rejections);
}

void SyncStatusService::broadcast()
{
    m_broadcast.add(status());
}
