/*
 * Picks the products the desktop till offers, copying the matches to a new list and leaving the
 * source as it is.
 */
#include "features/billing/models/pos_product_filter.h"

QList<ProductModel> filterPosProducts(const QList<ProductModel>& products, const QString& searchText)
{
    const QString search = searchText.toLower();
    QList<ProductModel> shown;
    for (const ProductModel& product : products) {
        if (!product.isAvailable)
            continue;
        // An empty search keeps every available product; one without a barcode can match by its
        // name only.
        if (!search.isEmpty() && !product.name.toLower().contains(search)
            && !(product.barcode && product.barcode->toLower().contains(search)))
            continue;
        shown.append(product);
    }
    return shown;
}

QList<ProductModel> posSpecials(const QList<ProductModel>& products)
{
    QList<ProductModel> specials;
    for (const ProductModel& product : products) {
        if (product.isSpecial && product.isAvailable)
            specials.append(product);
    }
    return specials;
}
