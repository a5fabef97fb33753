/*
 * Turns a product into the values a phone or tablet card shows, taking the dietary colours from
 * ProductCardFace so that all the tills mark a product alike.
 */
#include "features/billing/models/billing_card_face.h"

#include "core/utils/formatters.h"
#include "core/widgets/image_sources.h"
#include "features/billing/models/product_card_face.h"

BillingCardFace BillingCardFace::of(const ProductModel& product, bool tablet)
{
    BillingCardFace face;
    if (product.imageUrl && !product.imageUrl->isEmpty() && (!tablet || ImageSources::supports(*product.imageUrl)))
        face.imageSource = *product.imageUrl;
    if (const std::optional<QColor> color = ProductCardFace::markColorOf(product.dietaryTag)) {
        face.showsMark = true;
        face.markColor = *color;
    }
    face.special = product.isSpecial;
    face.nameLines = tablet ? 1 : 2;
    face.priceText = Formatters::currency(product.price);
    face.accessibleName = product.name + QStringLiteral(", ") + face.priceText;
    // The two stock tests are independent: a stock of 0 with an alert level of 5 passes both,
    // while a product without an alert level can only be out of stock.
    if (product.stock <= 0)
        face.accessibleName += QStringLiteral(", out of stock");
    if (product.lowStockAlert && product.stock <= *product.lowStockAlert)
        face.accessibleName += QStringLiteral(", low stock");
    return face;
}
