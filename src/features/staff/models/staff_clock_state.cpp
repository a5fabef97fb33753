/*
 * Works out one person's clock state from today's attendance records and words it for display. One
 * pass over the list collects the person's records, the open one and the minutes worked; the text
 * methods then read that result. Minutes are fixed at the moment given to of, while sinceText
 * measures again with its own.
 */
#include "features/staff/models/staff_clock_state.h"

#include "core/utils/formatters.h"
#include "features/staff/models/attendance_formats.h"

StaffClockState StaffClockState::of(const QString& staffId, const QList<AttendanceModel>& today, const Timestamp& now)
{
    StaffClockState state;
    for (const AttendanceModel& record : today) {
        if (record.staffId != staffId)
            continue;
        state.mine.append(record);
        if (record.status == AttendanceStatus::clockedIn) {
            // The first open record wins, which is the newest only because the list comes newest
            // first.
            if (!state.open)
                state.open = record;
            state.workedMinutes += AttendanceFormats::wholeMinutes(record.clockIn, now);
        } else if (record.status == AttendanceStatus::clockedOut && record.clockOut) {
            state.workedMinutes += AttendanceFormats::wholeMinutes(record.clockIn, *record.clockOut);
        }
    }
    return state;
}

QString StaffClockState::sinceText(const Timestamp& now) const
{
    if (!open)
        return {};
    return QStringLiteral("Since ") + AttendanceFormats::clockTime(open->clockIn) + QStringLiteral(" · ")
        + Formatters::elapsedMinutes(AttendanceFormats::wholeMinutes(open->clockIn, now));
}

QString StaffClockState::sessionsText() const
{
    const qsizetype count = mine.size();
    // A single closed record still reads "1 session today".
    if (count == 0 || (count == 1 && clockedIn()))
        return {};
    return QString::number(count) + QStringLiteral(" session") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" today");
}
