#pragma once
#include "domain/records/cart_item.h"
#include "models/product_model.h"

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

// A product of the same name, 10 in stock.
inline ProductModel stockedProduct(const QString& id, double price)
{
    ProductModel product;
    product.id = id;
    product.name = QStringLiteral("Item ") + id;
    product.price = price;
    product.stock = 10;
    return product;
}
