#pragma once
#include "features/billing/models/product_card_face.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The product tile's face for QML: what a tile of a product looks like at its width.
class ProductCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // `product` is a ProductModel value; anything else gets the face of an empty product.
    Q_INVOKABLE static ProductCardFace faceOf(const QVariant& product, double width);
};
