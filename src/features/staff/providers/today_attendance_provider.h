#pragma once
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "models/attendance_model.h"

#include <QList>
#include <memory>

// The whole store's records of today, newest clock-in first, live; keyed by a staff id, only
// that person's. Starts over when another store is chosen, when a demo starts, ends or is
// reset, and at local midnight, so it always holds the day it is.
class TodayAttendanceProvider : public StreamProvider<QList<AttendanceModel>>
{
    SnapshotStream<QList<AttendanceModel>> build(ProviderRef ref) override;

    std::unique_ptr<ClockAlarm> m_nextDay;
};
