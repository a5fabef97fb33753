/*
 * Unpacks a QML variant into a product and builds its tile face.
 */
#include "features/billing/screens/product_cards.h"

ProductCardFace ProductCards::faceOf(const QVariant& product, double width)
{
    return ProductCardFace::of(product.value<ProductModel>(), width);
}
