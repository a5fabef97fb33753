/*
 * Connects the shift streams to providers, for the whole store or for one person's id.
 */
#include "features/staff/providers/shift_providers.h"

#include "features/staff/services/shift_service.h"

namespace {
const ShiftService& serviceFor(ProviderRef& ref)
{
    // Called only to make the provider depend on the demo and the store.
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const ShiftService>();
}
}  // namespace

SnapshotStream<QList<ShiftModel>> TodayShiftsProvider::build(ProviderRef ref)
{
    return serviceFor(ref).todayShiftsStream();
}

SnapshotStream<QList<ShiftModel>> StaffShiftsProvider::build(ProviderRef ref)
{
    return serviceFor(ref).staffShiftsStream(ref.key().toString());
}
