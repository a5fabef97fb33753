/*
 * Turns a date picker's value into the first or last instant of that local day, and shifts moments
 * by whole days. Both day ends go through pickedDay(), so an unset or invalid pick gives none in
 * either.
 */
#include "features/compliance/screens/register_dates.h"

#include <QDateTime>

namespace RegisterDates {

namespace {
std::optional<QDate> pickedDay(const QVariant& day)
{
    const QDateTime picked = day.toDateTime();
    if (day.isNull() || !picked.isValid())
        return std::nullopt;
    // Local time comes before the date is taken: 22:00 UTC is already the next day at UTC+3.
    return picked.toLocalTime().date();
}
}  // namespace

std::optional<Timestamp> startOfPickedDay(const QVariant& day)
{
    const std::optional<QDate> date = pickedDay(day);
    if (!date)
        return std::nullopt;
    return Timestamp::fromDateTime(QDateTime(*date, QTime(0, 0)));
}

std::optional<Timestamp> endOfPickedDay(const QVariant& day)
{
    const std::optional<QDate> date = pickedDay(day);
    if (!date)
        return std::nullopt;
    return Timestamp::fromDateTime(QDateTime(*date, QTime(23, 59, 59, 999)));
}

Timestamp daysLater(const Timestamp& moment, int days)
{
    // The qint64 comes first in the product because one day is 86,400,000,000 microseconds, more
    // than an int holds.
    return Timestamp::fromMicroseconds(moment.microsecondsSinceEpoch() + qint64(days) * 86400 * 1000000);
}

}  // namespace RegisterDates
