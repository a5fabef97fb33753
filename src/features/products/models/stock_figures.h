#pragma once
#include "core/data/db/timestamp.h"

#include <QString>

#include <optional>

// How the stock pages read the figures typed into them and show the ones they list.
namespace StockFigures {

// One decimal place: 2 → "2.0", 40 → "40.0", -3 → "-3.0".
QString oneDecimal(double value);
// The shortest form that gives the number back, always with a decimal part: 2 → "2.0", 0.5 → "0.5".
QString shortestDecimal(double value);

}  // namespace StockFigures
