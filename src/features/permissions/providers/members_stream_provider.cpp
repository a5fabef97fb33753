/*
 * Passes on the two member streams of MemberReads, both fetched through readsFor().
 */
#include "features/permissions/providers/members_stream_provider.h"

#include "features/permissions/services/member_reads.h"

namespace {
const MemberReads& readsFor(ProviderRef& ref)
{
    // These two reads only register dependencies; without them the streams would not be made again
    // for another store or demo.
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const MemberReads>();
}
}  // namespace

SnapshotStream<QList<StoreMember>> MembersStreamProvider::build(ProviderRef ref)
{
    return readsFor(ref).membersStream();
}

SnapshotStream<QList<StoreMember>> ActiveMembersStreamProvider::build(ProviderRef ref)
{
    return readsFor(ref).activeMembersStream();
}
