#pragma once
#include "core/data/db/timestamp.h"
#include "models/attendance_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// How attendance shows times and spans.
namespace AttendanceFormats {

// "9:05 AM", "12:30 PM", "12:00 AM": the 12-hour clock without a leading zero.
QString clockTime(const QDateTime& moment);
QString clockTime(const Timestamp& moment);
// Whole minutes from `from` to `to`, truncated.
qint64 wholeMinutes(const Timestamp& from, const Timestamp& to);
// Local midnight at the start of the moment's day.
QDateTime startOfDay(const QDateTime& moment);

// "2025-03-05": how records are grouped by their day.
QString dayKey(const Timestamp& date);
// "Tue, 4 Mar" from a day key; a key that is not three numbers joined by "-" shows as stored.
QString dayHeading(const QString& dayKey);
// "04/03/2025" from a day key; a malformed key shows as stored.
QString dayGroupHeading(const QString& dayKey);
// "Mon, 5 Jan 2026".
QString longDate(const QDate& day);
// Clock-in to clock-out as "09:05" (hours at least two digits); "-" while open.
QString closedDuration(const AttendanceModel& record);
// The whole minutes of the records that have a clock-out.
qint64 closedMinutes(const QList<AttendanceModel>& records);
// "-" without a position (latitude and longitude both set), else "Inside" or "Outside".
QString locationText(const std::optional<double>& latitude, const std::optional<double>& longitude,
                     const std::optional<bool>& inside);
// "2025-03-05 09:07:00.000", or "Not set".
QString timeRowText(const std::optional<QDateTime>& moment);

}  // namespace AttendanceFormats
