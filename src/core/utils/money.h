#pragma once
#include <QtGlobal>

// Rupee amounts are held as reals; sums and comparisons of money go through whole paise so that
// a figure shown, stored, printed and charged is the same one.
namespace Money {

// Whole paise of a rupee amount, halves away from zero. Decimal amounts that a real holds a
// hair below their value (1.005 as 1.00499…) still round as written.
qint64 paise(double rupees);
double rupees(qint64 paise);
// The amount rounded to paise.
double roundToPaise(double rupees);

}  // namespace Money
