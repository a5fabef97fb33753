#pragma once
#include "core/data/db/snapshot_stream.h"
#include "domain/permissions/store_member.h"

#include <QList>

class ActiveStoreManager;
class AppDatabase;

// The active store's member records as the team lists read them; the member changes belong to
// the members feature.
class MemberReads
{
public:
    MemberReads(const AppDatabase& database, const ActiveStoreManager& activeStore)
        : m_database(database), m_activeStore(activeStore)
    {
    }

    // The members by display name (the database's order), live.
    SnapshotStream<QList<StoreMember>> membersStream() const;
    // The active ones, sorted here by display name code unit by code unit.
    SnapshotStream<QList<StoreMember>> activeMembersStream() const;

private:
    QString membersPath() const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
};
