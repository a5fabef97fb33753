#pragma once
#include "core/providers/provider.h"
#include "models/staff_model.h"

#include <QList>

// Every staff record of the active store by name, live; made again on a demo's start, end or
// reset and when another store is chosen.
class StaffStreamProvider : public StreamProvider<QList<StaffModel>>
{
    SnapshotStream<QList<StaffModel>> build(ProviderRef ref) override;
};

// The active store's active staff by name (code-unit order), live; made again like the full
// list.
class ActiveStaffStreamProvider : public StreamProvider<QList<StaffModel>>
{
    SnapshotStream<QList<StaffModel>> build(ProviderRef ref) override;
};
