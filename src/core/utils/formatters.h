#pragma once
#include "core/data/db/timestamp.h"

#include <QString>

// How money, moments and phone numbers are shown everywhere.
namespace Formatters {

// Rupees as "₹1,23,457": Indian grouping, whole rupees, halves away from zero, a minus sign
// before the rupee sign.
QString currency(double amount);
// Rupees as "₹123457": whole rupees, halves away from zero, no grouping, a minus sign after the
// rupee sign.
QString wholeRupees(double amount);

// A span of whole minutes: "45m" under an hour, else "2h 5m".
QString elapsedMinutes(qint64 minutes);

// The local date as day/month/year without leading zeros: "5/3/2025".
QString dayMonthYear(const Timestamp& moment);

// "5 Mar 2026, 3:50 PM" in the moment's local time, US-English month names and markers.
QString dateTime(const Timestamp& moment);

// How long ago a moment was, seen at `now`: "Just now" under a minute, then whole minutes
// ("5m ago"), hours ("3h ago") and days ("6d ago") below a week, else its local date ("Dec 9").
QString relativeTime(const Timestamp& moment, const Timestamp& now);

// The moment in its local time in a pattern of US-English names ("dd MMM yyyy, hh:mm AP").
QString localPattern(const Timestamp& moment, const QString& pattern);

// Ten digits as "+91 98765 43210"; anything else unchanged.
QString phone(const QString& text);

// The last ten digits as "98765 43210"; fewer than ten digits unchanged.
QString phoneShort(const QString& text);

}  // namespace Formatters
