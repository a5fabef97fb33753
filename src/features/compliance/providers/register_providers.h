#pragma once
#include "core/providers/provider.h"
#include "features/compliance/services/complaint_service.h"
#include "features/compliance/services/equipment_service.h"
#include "features/compliance/services/event_service.h"
#include "features/compliance/services/license_service.h"

// The registers' live lists. Each is made again on a demo's start, end or reset, so it reads
// the database then current; otherwise it keeps the store active when it was made.

class LicensesProvider : public StreamProvider<QList<LicenseModel>>
{
    SnapshotStream<QList<LicenseModel>> build(ProviderRef ref) override;
};

class EquipmentProvider : public StreamProvider<QList<EquipmentModel>>
{
    SnapshotStream<QList<EquipmentModel>> build(ProviderRef ref) override;
};

class ActiveComplaintsProvider : public StreamProvider<QList<ComplaintModel>>
{
    SnapshotStream<QList<ComplaintModel>> build(ProviderRef ref) override;
};

class AllComplaintsProvider : public StreamProvider<QList<ComplaintModel>>
{
    SnapshotStream<QList<ComplaintModel>> build(ProviderRef ref) override;
};

// Its boundary, the start of the day it was made on, moves only when it is made again.
class UpcomingEventsProvider : public StreamProvider<QList<EventModel>>
{
    SnapshotStream<QList<EventModel>> build(ProviderRef ref) override;
};

class AllEventsProvider : public StreamProvider<QList<EventModel>>
{
    SnapshotStream<QList<EventModel>> build(ProviderRef ref) override;
};
