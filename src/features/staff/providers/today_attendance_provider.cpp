/*
 * Streams today's attendance from the attendance service and sets an alarm that refreshes it when
 * the local day ends.
 */
#include "features/staff/providers/today_attendance_provider.h"

#include "features/staff/models/attendance_formats.h"
#include "features/staff/services/attendance_service.h"

SnapshotStream<QList<AttendanceModel>> TodayAttendanceProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    Clock& clock = ref.service<Clock>();
    const QDateTime now = clock.nowDateTime();
    const qint64 untilMidnight = now.msecsTo(AttendanceFormats::startOfDay(now).addDays(1));
    // At 23:59:30 the wait is 30000 ms; the floor of 1 keeps it above zero. Each build replaces
    // the former alarm.
    m_nextDay = clock.callAfter(std::chrono::milliseconds(std::max<qint64>(untilMidnight, 1)), [this] { refresh(); });
    std::optional<QString> staffId;
    if (ref.key().isValid())
        staffId = ref.key().toString();
    return ref.service<const AttendanceService>().todayAttendanceStream(staffId);
}
