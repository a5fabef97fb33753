/*
 * Turns attendance moments, day keys and spans into display text, and computes the minutes behind
 * them. A key written by dayKey is parsed back by dayOfKey for both key headings, so the two must
 * agree on the form of the key. Month and day names come from fixed English lists, so the headings
 * that use them do not follow the device's language.
 */
#include "features/staff/models/attendance_formats.h"

namespace {

const QStringList& shortMonths()
{
    static const QStringList names{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names;
}

// Monday comes first to match QDate::dayOfWeek(), which runs from 1 for Monday to 7 for Sunday, so
// callers subtract 1.
const QStringList& shortDays()
{
    static const QStringList names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return names;
}

// The day a key "yyyy-MM-dd" names; invalid for anything else.
QDate dayOfKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return {};
    bool yearOk = false, monthOk = false, dayOk = false;
    // Building the date before the flags are checked does no harm, as toInt() gives 0 for text
    // that is not a number. Numbers that name no real day, such as "2025-02-30", pass the flags
    // and come back as an invalid QDate.
    const QDate day(parts.at(0).toInt(&yearOk), parts.at(1).toInt(&monthOk), parts.at(2).toInt(&dayOk));
    return yearOk && monthOk && dayOk ? day : QDate();
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

namespace AttendanceFormats {

QString clockTime(const QDateTime& moment)
{
    const QTime time = moment.time();
    // Hours 0 and 12 both leave remainder 0 and show as 12; hour 13 gives 13 % 12 = 1.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString clockTime(const Timestamp& moment)
{
    return clockTime(moment.toDateTime());
}

qint64 wholeMinutes(const Timestamp& from, const Timestamp& to)
{
    // Integer division drops the part minute towards zero: 119 seconds give 1, and a `to` 90
    // seconds before `from` gives -1.
    return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 60'000'000;
}

QDateTime startOfDay(const QDateTime& moment)
{
    // Converted to local time before the date is taken, or a UTC moment near midnight could land
    // on the neighbouring day.
    return moment.toLocalTime().date().startOfDay();
}

}  // namespace AttendanceFormats

namespace AttendanceFormats {

QString dayKey(const Timestamp& date)
{
    return date.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString dayHeading(const QString& dayKey)
{
    const QDate day = dayOfKey(dayKey);
    if (!day.isValid())
        return dayKey;
    return shortDays().at(day.dayOfWeek() - 1) + QStringLiteral(", ") + QString::number(day.day()) + QLatin1Char(' ')
        + shortMonths().at(day.month() - 1);
}

QString dayGroupHeading(const QString& dayKey)
{
    const QDate day = dayOfKey(dayKey);
    if (!day.isValid())
        return dayKey;
    return twoDigits(day.day()) + QLatin1Char('/') + twoDigits(day.month()) + QLatin1Char('/') + QString::number(day.year());
}

// Needs a valid date, because the weekday and month serve as list positions; the key headings
// check validity before they do the same.
QString longDate(const QDate& day)
{
    return shortDays().at(day.dayOfWeek() - 1) + QStringLiteral(", ") + QString::number(day.day()) + QLatin1Char(' ')
        + shortMonths().at(day.month() - 1) + QLatin1Char(' ') + QString::number(day.year());
}

QString closedDuration(const AttendanceModel& record)
{
    if (!record.clockOut)
        return QStringLiteral("-");
    return formatMinutes(wholeMinutes(record.clockIn, *record.clockOut));
}

qint64 closedMinutes(const QList<AttendanceModel>& records)
{
    qint64 minutes = 0;
    // Each record is truncated before it is added, so two spans of 90 seconds make 2 minutes, not
    // 3.
    for (const AttendanceModel& record : records)
        if (record.clockOut)
            minutes += wholeMinutes(record.clockIn, *record.clockOut);
    return minutes;
}

QString locationText(const std::optional<double>& latitude, const std::optional<double>& longitude,
                     const std::optional<bool>& inside)
{
    if (!latitude || !longitude)
        return QStringLiteral("-");
    // With a position but no geofence result, the text is "Outside".
    return inside.value_or(false) ? QStringLiteral("Inside") : QStringLiteral("Outside");
}

QString timeRowText(const std::optional<QDateTime>& moment)
{
    if (!moment)
        return QStringLiteral("Not set");
    // Seconds and milliseconds are fixed text: 09:07:42 also shows as 09:07:00.000.
    return moment->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(":00.000");
}

}  // namespace AttendanceFormats
