#pragma once
#include "core/providers/provider.h"
#include "models/shift_model.h"

#include <QList>

// Today's shifts of the store, the day taken when it is built; started over when a demo
// starts, ends or is reset and when the store changes.
class TodayShiftsProvider : public StreamProvider<QList<ShiftModel>>
{
    SnapshotStream<QList<ShiftModel>> build(ProviderRef ref) override;
};

// A person's shifts, keyed by the person's id, latest day first; started over as above.
class StaffShiftsProvider : public StreamProvider<QList<ShiftModel>>
{
    SnapshotStream<QList<ShiftModel>> build(ProviderRef ref) override;
};
