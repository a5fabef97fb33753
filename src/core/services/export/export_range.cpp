/*
 * Turns the choices of a bills export into the texts shown for them and into the stretch of time
 * they cover. The day is taken from the `now` the caller passes, not from a clock read here, so
 * one call works with one day even around midnight. The functions keep no state and can be called
 * in any order.
 */
#include "core/services/export/export_range.h"

#include <QDateTime>

namespace {
constexpr qint64 secondsPerDay = 86400;

// The first moment of `day` in the system's time zone, which QDateTime uses when no zone is given.
Timestamp at(const QDate& day)
{
    return Timestamp::fromDateTime(QDateTime(day, QTime(0, 0)));
}
}

QString exportRangeLabel(ExportRange range)
{
    switch (range) {
    case ExportRange::today: return QStringLiteral("Today");
    case ExportRange::last7Days: return QStringLiteral("Last 7 days");
    case ExportRange::last30Days: return QStringLiteral("Last 30 days");
    case ExportRange::last90Days: return QStringLiteral("Last 90 days");
    case ExportRange::thisMonth: return QStringLiteral("This month");
    case ExportRange::lastMonth: return QStringLiteral("Last month");
    case ExportRange::allTime: return QStringLiteral("All time");
    }
    return {};
}

ExportPeriod exportRangeDateRange(ExportRange range, const Timestamp& now)
{
    const QDate today = now.toDateTime().date();
    const QDateTime midnight(today, QTime(0, 0));
    // With `now` at 10 May 15:30, 7 days back starts on 3 May at 00:00: seven whole days and the
    // part of today. A clock change in between moves the start off local midnight.
    const auto daysBack = [&](qint64 days) {
        // Fixed lengths of 24 hours, as the periods are defined, not calendar days.
        return ExportPeriod{Timestamp::fromDateTime(midnight.addSecs(-days * secondsPerDay)), now};
    };
    switch (range) {
    case ExportRange::today: return ExportPeriod{at(today), now};
    case ExportRange::last7Days: return daysBack(7);
    case ExportRange::last30Days: return daysBack(30);
    case ExportRange::last90Days: return daysBack(90);
    case ExportRange::thisMonth: return ExportPeriod{at(QDate(today.year(), today.month(), 1)), now};
    case ExportRange::lastMonth: {
        // Counting back from the first, not from today, needs no clamping of days such as the
        // 31st, and January goes to December of the year before. The `false` leaves the closing
        // midnight to this month.
        const QDate firstOfThisMonth(today.year(), today.month(), 1);
        return ExportPeriod{at(firstOfThisMonth.addMonths(-1)), at(firstOfThisMonth), false};
    }
    case ExportRange::allTime: return ExportPeriod{at(QDate(2020, 1, 1)), now};
    }
    // Reached only by a value outside the enum.
    return ExportPeriod{now, now};
}

QString exportFormatLabel(ExportFormat format)
{
    return format == ExportFormat::csv ? QStringLiteral("CSV") : QStringLiteral("JSON");
}

QString exportFormatExtension(ExportFormat format)
{
    return format == ExportFormat::csv ? QStringLiteral("csv") : QStringLiteral("json");
}

QString exportFormatDescription(ExportFormat format)
{
    return format == ExportFormat::csv ? QStringLiteral("Spreadsheet format for Excel/Sheets")
                                       : QStringLiteral("Raw data backup");
}
