/*
 * Gives each register's live list the stream its service offers; the builds differ just in the
 * service and the stream they pick.
 */
#include "features/compliance/providers/register_providers.h"

namespace {
template <typename Service>
const Service& registerOf(ProviderRef& ref)
{
    // Called for its effect on `ref`, the value being dropped: it ties the provider to the demo's
    // generation, so a change there runs `build` again. Without it a list would stay on the former
    // database.
    ref.demoGeneration();
    return ref.service<const Service>();
}
}  // namespace

SnapshotStream<QList<LicenseModel>> LicensesProvider::build(ProviderRef ref)
{
    return registerOf<LicenseService>(ref).licensesStream();
}

SnapshotStream<QList<EquipmentModel>> EquipmentProvider::build(ProviderRef ref)
{
    return registerOf<EquipmentService>(ref).equipmentStream();
}

SnapshotStream<QList<ComplaintModel>> ActiveComplaintsProvider::build(ProviderRef ref)
{
    return registerOf<ComplaintService>(ref).activeComplaintsStream();
}

SnapshotStream<QList<ComplaintModel>> AllComplaintsProvider::build(ProviderRef ref)
{
    return registerOf<ComplaintService>(ref).allComplaintsStream();
}

SnapshotStream<QList<EventModel>> UpcomingEventsProvider::build(ProviderRef ref)
{
    return registerOf<EventService>(ref).upcomingEventsStream();
}

SnapshotStream<QList<EventModel>> AllEventsProvider::build(ProviderRef ref)
{
    return registerOf<EventService>(ref).allEventsStream();
}
