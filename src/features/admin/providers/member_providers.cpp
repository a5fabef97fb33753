/*
 * Narrows the member stream by the chosen role and search text. build watches the stream and both
 * filters, so changing a filter derives a new stream, and each list is passed through filtered,
 * which is static and depends only on its arguments.
 */
#include "features/admin/providers/member_providers.h"

#include "core/providers/stream_values.h"

QList<StoreMember> FilteredMembersProvider::filtered(const QList<StoreMember>& members, std::optional<StoreRole> role,
                                                     const QString& query)
{
    const QString needle = query.toLower();
    QList<StoreMember> kept;
    for (const StoreMember& member : members) {
        if (role && member.role != *role)
            continue;
        // Dropped only when neither field contains the text: "ann" keeps a member named Joanna
        // whatever the e-mail is.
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
    // role and query are captured by value because the function can run after build has returned
    // and its locals are gone.
    return derivedStream<QList<StoreMember>>(members, [role, query](const QList<StoreMember>& all) {
        return filtered(all, role, query);
    });
}
