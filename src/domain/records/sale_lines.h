#pragma once
#include "domain/records/cart_item.h"

#include <QList>

// What sold lines come to at their prices, before any offer, points or tax.
double linesSubtotal(const QList<CartItem>& lines);
