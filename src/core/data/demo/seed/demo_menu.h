#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

// The demo menu: five variants of thirty dishes. The seed, the demo guest menu and the image
// library's demo import all take their products from here.
namespace DemoSeed {

inline constexpr int kProducts = 150;

struct DemoProduct
{
    int index = 0;
    QString id;
    QString name;
    QString dish;
    QString sizeWord;
    double price = 0;
    QString category;
    QString kitchenStation;
    QString dietaryTag;
    QString spiceLevel;
    bool containsMilk = false;
    // Empty for the five products without a picture.
    QString imageAsset;
    bool isAvailable = true;
};

DemoProduct demoProduct(int index);
const QList<DemoProduct>& demoProducts();

// The product's document as the product record maps it, created at the given instant.
QVariantMap productDocument(const DemoProduct& product, qint64 createdAtMicros);

}  // namespace DemoSeed
