/*
 * Both lists come straight from the staff service; each build first reads the demo generation and
 * the active store, so that it depends on them.
 */
#include "features/staff/providers/staff_stream_provider.h"

#include "features/staff/services/staff_service.h"

SnapshotStream<QList<StaffModel>> StaffStreamProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const StaffService>().staffStream();
}

SnapshotStream<QList<StaffModel>> ActiveStaffStreamProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const StaffService>().activeStaffStream();
}
