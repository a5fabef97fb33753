#include "core/utils/money.h"

#include <cmath>

namespace Money {

qint64 paise(double rupees)
{
    // Settle the binary noise below a ten-thousandth of a paisa before rounding the half.
    const double scaled = std::round(rupees * 100.0 * 1e4) / 1e4;
    return qint64(std::llround(scaled));
}

double rupees(qint64 paise)
{
    return double(paise) / 100.0;
}

double roundToPaise(double rupees)
{
    return Money::rupees(paise(rupees));
}

}  // namespace Money
