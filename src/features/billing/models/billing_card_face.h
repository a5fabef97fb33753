#pragma once
#include "models/product_model.h"

#include <QColor>
#include <QObject>
#include <QString>

// How the phone and tablet till draw one product card: the picture (the phone tries any image
// address, the tablet only those a web-safe image shows), the dietary mark, the special's star,
// the name's lines, the price and what a screen reader says of it.
struct BillingCardFace
{
    Q_GADGET
    Q_PROPERTY(QString imageSource MEMBER imageSource)
    Q_PROPERTY(bool showsMark MEMBER showsMark)
    Q_PROPERTY(QColor markColor MEMBER markColor)
    Q_PROPERTY(bool special MEMBER special)
    Q_PROPERTY(int nameLines MEMBER nameLines)
    Q_PROPERTY(QString priceText MEMBER priceText)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)
    Q_PROPERTY(QString accessibleHint MEMBER accessibleHint)
public:
    // Empty for the inventory icon.
    QString imageSource;
    bool showsMark = false;
    QColor markColor;
    bool special = false;
    int nameLines = 2;
    QString priceText;
    // "Paneer Tikka, ₹220, out of stock, low stock" as it applies.
    QString accessibleName;
    QString accessibleHint = QStringLiteral("Double tap to add to cart");

    static BillingCardFace of(const ProductModel& product, bool tablet);
};
Q_DECLARE_METATYPE(BillingCardFace)
