#pragma once
#include "models/product_model.h"

#include <QList>
#include <QString>

// The demo menu: five variants of thirty dishes. The seed, the demo guest menu and the image
// library's demo import all take their products from here.
namespace DemoSeed {

inline constexpr int kProducts = 150;

// The 150 products in index order, created at the given instant; a new list on every call.
QList<ProductModel> menuProducts(qint64 createdAtMicros);

// The dish of a product without its variant word: "Idli" for "House Idli".
QString dishName(int productIndex);

}  // namespace DemoSeed
