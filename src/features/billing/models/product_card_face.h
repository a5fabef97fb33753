#pragma once
#include "models/product_model.h"

#include <QColor>
#include <QObject>
#include <QString>

// How the desktop till draws one product tile at a given width: compact below 140 pixels, with
// the type sizes, the dietary mark and the texts of that form.
struct ProductCardFace
{
    Q_GADGET
    Q_PROPERTY(bool compact MEMBER compact)
    Q_PROPERTY(QString imageSource MEMBER imageSource)
    Q_PROPERTY(bool showsMark MEMBER showsMark)
    Q_PROPERTY(QColor markColor MEMBER markColor)
    Q_PROPERTY(double markInset MEMBER markInset)
    Q_PROPERTY(bool special MEMBER special)
    Q_PROPERTY(QString spiceIcon MEMBER spiceIcon)
    Q_PROPERTY(double nameSize MEMBER nameSize)
    Q_PROPERTY(int nameLines MEMBER nameLines)
    Q_PROPERTY(QString unitLabel MEMBER unitLabel)
    Q_PROPERTY(QString priceText MEMBER priceText)
    Q_PROPERTY(double priceSize MEMBER priceSize)
    Q_PROPERTY(double opacity MEMBER opacity)
public:
    static inline const QString logo = QStringLiteral("assets/images/restaurant_logo.png");

    bool compact = false;
    // The product's image when a web-safe image can show it; empty for the logo.
    QString imageSource;
    bool showsMark = false;
    QColor markColor;
    double markInset = 8;
    bool special = false;
    // Empty for a product without a spice level.
    QString spiceIcon;
    double nameSize = 13;
    int nameLines = 2;
    QString unitLabel;
    QString priceText;
    double priceSize = 16;
    double opacity = 1;

    static ProductCardFace of(const ProductModel& product, double width);
    // Green for veg and jain, orange for egg, red for the rest; none without a tag.
    static std::optional<QColor> markColorOf(DietaryTag tag);
};
Q_DECLARE_METATYPE(ProductCardFace)
