#pragma once
#include "core/providers/provider.h"
#include "features/staff/models/attendance_summary.h"

// The period the own-attendance page shows: the current month at first, then what its period
// chip chose. Kept for the run by the staff module, so it survives leaving the page.
class MyAttendanceRangeProvider : public Provider<AttendancePeriod>
{
public:
    void set(const AttendancePeriod& period) { setValue(period); }

private:
    AttendancePeriod build(ProviderRef ref) override;
};
