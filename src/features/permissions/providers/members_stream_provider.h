#pragma once
#include "core/providers/provider.h"
#include "domain/permissions/store_member.h"

#include <QList>

// The active store's members by display name, live; made again on a demo's start, end or
// reset and when another store is chosen.
class MembersStreamProvider : public StreamProvider<QList<StoreMember>>
{
    SnapshotStream<QList<StoreMember>> build(ProviderRef ref) override;
};

// The active store's active members by display name, live; rebuilt as the list above.
class ActiveMembersStreamProvider : public StreamProvider<QList<StoreMember>>
{
    SnapshotStream<QList<StoreMember>> build(ProviderRef ref) override;
};
