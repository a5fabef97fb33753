#pragma once
#include "models/product_model.h"

#include <QList>
#include <QString>

// The products the desktop till offers: available ones only, matched by a lower-case,
// untrimmed substring of the name or the barcode, in the list's own order.
QList<ProductModel> filterPosProducts(const QList<ProductModel>& products, const QString& searchText);
// Today's specials for the specials sheet: special and available, in list order.
QList<ProductModel> posSpecials(const QList<ProductModel>& products);
