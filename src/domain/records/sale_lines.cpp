/*
 * Adds price times quantity for each line; no lines give zero.
 */
#include "domain/records/sale_lines.h"

double linesSubtotal(const QList<CartItem>& lines)
{
    double sum = 0;
    for (const CartItem& line : lines)
        sum += line.price * double(line.quantity);
    return sum;
}
