/*
 * Works out a month's date range and condenses a list of attendance records into the figures the
 * pages show. AttendanceSummary::of passes over the records once to group them by day key, add up
 * closed minutes and collect today's, then picks the one to show from today's.
 */
#include "features/staff/models/attendance_summary.h"

#include "features/staff/models/attendance_formats.h"

#include <QMap>
#include <QSet>

AttendancePeriod AttendancePeriod::monthOf(const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    // Stepping to the next month and back one day copes with months of different length: from 1
    // Feb 2024 it goes to 1 Mar and back to 29 Feb.
    return {first, first.addMonths(1).addDays(-1)};
}

QString AttendancePeriod::dayMonthText(const QString& separator) const
{
    return start.toString(QStringLiteral("dd/MM")) + separator + end.toString(QStringLiteral("dd/MM"));
}

QString AttendancePeriod::fullText() const
{
    return start.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" – ") + end.toString(QStringLiteral("dd/MM/yyyy"));
}

Timestamp AttendancePeriod::startMoment() const
{
    return Timestamp::fromDateTime(start.startOfDay());
}

// Gives the moment the last day begins, not the one it ends at.
Timestamp AttendancePeriod::endMoment() const
{
    return Timestamp::fromDateTime(end.startOfDay());
}

AttendanceSummary AttendanceSummary::of(const QList<AttendanceModel>& records, const QDate& today)
{
    AttendanceSummary summary;
    summary.records = int(records.size());
    QSet<QString> days;
    QMap<QString, QList<AttendanceModel>> grouped;
    for (const AttendanceModel& record : records) {
        const QString key = AttendanceFormats::dayKey(record.date);
        days.insert(key);
        grouped[key].append(record);
        if (record.clockOut)
            summary.closedMinutes += AttendanceFormats::wholeMinutes(record.clockIn, *record.clockOut);
        if (record.date.toDateTime().date() == today)
            summary.today.append(record);
    }
    summary.days = int(days.size());
    // QMap walks its keys in ascending order, and "yyyy-MM-dd" text sorts by date, so prepending
    // each day leaves the newest in front.
    for (auto day = grouped.cbegin(); day != grouped.cend(); ++day)
        summary.byDay.prepend({day.key(), day.value()});
    for (const AttendanceModel& record : summary.today) {
        if (!record.clockOut) {
            summary.active = true;
            if (!summary.shown)
                summary.shown = record;
        }
    }
    // Has to wait until the loop is done, or a closed record listed first would hide an open one
    // further on.
    if (!summary.shown && !summary.today.isEmpty())
        summary.shown = summary.today.first();
    return summary;
}

QString AttendanceSummary::decimalHours(qint64 minutes)
{
    // Divided as a double so part hours survive: 2250 minutes give 37.5.
    return QString::number(double(minutes) / 60.0, 'f', 1);
}
