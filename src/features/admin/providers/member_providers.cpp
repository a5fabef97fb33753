#include "features/admin/providers/member_providers.h"

#include "core/providers/stream_values.h"
#include "features/admin/services/member_service.h"

namespace {
const MemberService& serviceFor(ProviderRef& ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const MemberService>();
}
}

SnapshotStream<QList<StoreMember>> MembersStreamProvider::build(ProviderRef ref)
{
    return serviceFor(ref).membersStream();
}

SnapshotStream<QList<StoreMember>> ActiveMembersStreamProvider::build(ProviderRef ref)
{
    return serviceFor(ref).activeMembersStream();
}

QList<StoreMember> FilteredMembersProvider::filtered(const QList<StoreMember>& members, std::optional<StoreRole> role,
                                                     const QString& query)
{
    const QString needle = query.toLower();
    QList<StoreMember> kept;
    for (const StoreMember& member : members) {
        if (role && member.role != *role)
            continue;
        if (!needle.isEmpty() && !member.displayName.toLower().contains(needle) && !member.email.toLower().contains(needle))
            continue;
        kept.append(member);
    }
    return kept;
}

SnapshotStream<QList<StoreMember>> FilteredMembersProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const MembersStreamProvider& members = ref.watch<MembersStreamProvider>();
    const std::optional<StoreRole> role = ref.watch<MemberRoleFilterProvider>().value();
    const QString query = ref.watch<MemberSearchQueryProvider>().value();
    if (members.hasError()) {
        const std::exception_ptr error = members.error();
        return SnapshotStream<QList<StoreMember>>(
            [error](const std::shared_ptr<StreamChannel<QList<StoreMember>>>& channel) { channel->addError(error); });
    }
    if (!members.hasValue() || members.isLoading())
        return {};
    return singleValueStream(filtered(members.value(), role, query));
}
