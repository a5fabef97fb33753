#pragma once
#include "core/utils/clock.h"

#include <QDateTime>
#include <QObject>

// The first and last moment of a period in local time: from 00:00:00.000 of the first day to
// 23:59:59.000 of the last, so the last fraction of a second after 23:59:59 falls outside.
struct DateRange
{
    Q_GADGET
    Q_PROPERTY(QDateTime start MEMBER start)
    Q_PROPERTY(QDateTime end MEMBER end)
public:
    QDateTime start;
    QDateTime end;

    static DateRange today(const Clock& clock = Clock::system());
    // Whole days from start's date to end's date; the times of day are ignored and an end
    // before the start is kept as it is.
    static DateRange custom(const QDateTime& start, const QDateTime& end);

    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// The periods of the reports; never stored. Weeks begin on Monday.
enum class ReportPeriod { today, week, month, custom };

// The period `offset` steps from the present one (−1 the one before, +1 the one after).
// `custom` is today's range whatever the offset: the reports use the picked range instead.
DateRange getDateRange(ReportPeriod period, int offset, const Clock& clock = Clock::system());

Q_DECLARE_METATYPE(DateRange)
