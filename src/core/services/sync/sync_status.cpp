/*
 * Looks up and sums the per-collection sync figures, and wraps both lists as variants for QML to
 * read.
 */
#include "core/services/sync/sync_status.h"

#include <numeric>

CollectionSyncStatus GlobalSyncStatus::collection(const QString& name) const
{
    for (const CollectionSyncStatus& entry : m_collections) {
        if (entry.collection == name)
            return entry;
    }
    // An unknown name comes back with zero counts and no pending writes, so callers need no
    // separate case for a missing collection.
    return CollectionSyncStatus{name};
}

int GlobalSyncStatus::totalUnsynced() const
{
    return std::accumulate(m_collections.begin(), m_collections.end(), 0,
                           [](int sum, const CollectionSyncStatus& entry) { return sum + entry.unsyncedCount; });
}

QVariantList GlobalSyncStatus::qmlCollections() const
{
    QVariantList list;
    for (const CollectionSyncStatus& entry : m_collections)
        list.append(QVariant::fromValue(entry));
    return list;
}

QVariantList GlobalSyncStatus::qmlRejectedWrites() const
{
    QVariantList list;
    for (const RejectedWrite& entry : m_rejectedWrites)
        list.append(QVariant::fromValue(entry));
    return list;
}
