#pragma once
#include "core/data/db/timestamp.h"

#include <QVariant>

#include <optional>

// How the registers take a day from their date pickers.
namespace RegisterDates {

// The picked day's local start; none when nothing was picked.
std::optional<Timestamp> startOfPickedDay(const QVariant& day);
// The last moment of the picked local day; none when nothing was picked.
std::optional<Timestamp> endOfPickedDay(const QVariant& day);
// The moment `days` whole days of 24 hours later.
Timestamp daysLater(const Timestamp& moment, int days);

}  // namespace RegisterDates
