/*
 * Narrows the live staff list by the chosen role and the search text. The build watches both
 * filters and derives its stream from StaffStreamProvider, running each list through filtered,
 * which keeps the order.
 */
#include "features/staff/providers/staff_list_providers.h"

#include "core/providers/stream_values.h"
#include "features/staff/providers/staff_stream_provider.h"

QList<StaffModel> FilteredStaffProvider::filtered(const QList<StaffModel>& staff, std::optional<StaffRole> role,
                                                  const QString& query)
{
    const QString needle = query.toLower();
    QList<StaffModel> kept;
    for (const StaffModel& member : staff) {
        // Without a role everyone passes; with one, the role and the search must both match.
        if (role && member.role != *role)
            continue;
        // Names match in any case, phone numbers as stored; an empty query keeps everyone.
        if (!needle.isEmpty() && !member.name.toLower().contains(needle)
            && !(member.phone && member.phone->contains(needle)))
            continue;
        kept.append(member);
    }
    return kept;
}

SnapshotStream<QList<StaffModel>> FilteredStaffProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const StaffStreamProvider& staff = ref.watch<StaffStreamProvider>();
    const std::optional<StaffRole> role = ref.watch<StaffRoleFilterProvider>().value();
    const QString query = ref.watch<StaffSearchQueryProvider>().value();
    // The filters are captured as copies, since the function runs after build has returned.
    return derivedStream<QList<StaffModel>>(staff, [role, query](const QList<StaffModel>& all) {
        return filtered(all, role, query);
    });
}
