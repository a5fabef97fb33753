#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

class Clock;

// The retention periods offered, each with the days it keeps (negative: for ever), a label and
// a description.
enum class RetentionPeriod { days30, days90, year1, forever_ };

namespace RetentionPeriods {

int days(RetentionPeriod period);
QString label(RetentionPeriod period);
QString description(RetentionPeriod period);
// The period keeping exactly `days`; 90 days for any other number.
RetentionPeriod fromDays(qint64 days);

}
