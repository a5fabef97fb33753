#pragma once
#include "models/cart_item.h"

// A cart line named "Item " + the product id.
inline CartItem cartLine(const QString& productId, double price, qint64 quantity)
{
    CartItem item;
    item.productId = productId;
    item.name = QStringLiteral("Item ") + productId;
    item.price = price;
    item.quantity = quantity;
    return item;
}
