/*
 * Maps each retention period to its number of days and its display texts, and a number of days
 * back to a period. fromDays searches by calling days(), so the numbers stand in one place only.
 */
#include "core/services/retention/retention_period.h"

namespace RetentionPeriods {

int days(RetentionPeriod period)
{
    switch (period) {
    case RetentionPeriod::days30: return 30;
    case RetentionPeriod::days90: return 90;
    case RetentionPeriod::year1: return 365;
    // A marker for no limit, not a length of time; date arithmetic must test for it first.
    case RetentionPeriod::forever_: return -1;
    }
    // Reached only by a value that is none of the enumerators.
    return 90;
}

QString label(RetentionPeriod period)
{
    switch (period) {
    case RetentionPeriod::days30: return QStringLiteral("Keep 30 days");
    case RetentionPeriod::days90: return QStringLiteral("Keep 90 days");
    case RetentionPeriod::year1: return QStringLiteral("Keep 1 year");
    case RetentionPeriod::forever_: return QStringLiteral("Keep forever");
    }
    return {};
}

QString description(RetentionPeriod period)
{
    switch (period) {
    case RetentionPeriod::days30: return QStringLiteral("Recommended for daily operations");
    case RetentionPeriod::days90: return QStringLiteral("Good for quarterly reports");
    case RetentionPeriod::year1: return QStringLiteral("Required for GST filing");
    case RetentionPeriod::forever_: return QStringLiteral("High storage usage");
    }
    return {};
}

RetentionPeriod fromDays(qint64 days)
{
    // Matches are exact: 365 gives year1 and -1 gives forever_, while 45 falls through to days90.
    for (const RetentionPeriod period :
         {RetentionPeriod::days30, RetentionPeriod::days90, RetentionPeriod::year1, RetentionPeriod::forever_})
        if (RetentionPeriods::days(period) == days)
            return period;
    return RetentionPeriod::days90;
}

}
