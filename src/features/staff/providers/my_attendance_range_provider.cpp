/*
 * Starts the attendance period at the month of the clock's current day.
 */
#include "features/staff/providers/my_attendance_range_provider.h"

#include "core/utils/clock.h"

AttendancePeriod MyAttendanceRangeProvider::build(ProviderRef ref)
{
    return AttendancePeriod::monthOf(ref.service<Clock>().nowDateTime().date());
}
