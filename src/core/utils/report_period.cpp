#include "core/utils/report_period.h"

namespace {
DateRange wholeDays(QDate first, QDate last)
{
    return DateRange{QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}
}

DateRange DateRange::today(const Clock& clock)
{
    const QDate date = clock.nowDateTime().date();
    return wholeDays(date, date);
}

DateRange DateRange::custom(const QDateTime& start, const QDateTime& end)
{
    return wholeDays(start.date(), end.date());
}

DateRange getDateRange(ReportPeriod period, int offset, const Clock& clock)
{
    const QDateTime now = clock.nowDateTime();
    switch (period) {
    case ReportPeriod::today: {
        const QDate day = now.addMSecs(qint64(offset) * 24 * 3600 * 1000).date();
        return wholeDays(day, day);
    }
    case ReportPeriod::week: {
        // Qt numbers Monday 1 and Sunday 7; moved by calendar days so the start stays at midnight.
        const QDate monday = now.date().addDays(1 - now.date().dayOfWeek()).addDays(qint64(offset) * 7);
        return wholeDays(monday, monday.addDays(6));
    }
    case ReportPeriod::month: {
        const QDate first = QDate(now.date().year(), now.date().month(), 1).addMonths(offset);
        return wholeDays(first, first.addDays(first.daysInMonth() - 1));
    }
    case ReportPeriod::custom:
        break;
    }
    return DateRange::today(clock);
}
