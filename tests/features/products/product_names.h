#pragma once
#include "models/product_model.h"

#include <QStringList>

// The products' names in list order, for comparing lists by what a user reads.
inline QStringList namesOf(const QList<ProductModel>& products)
{
    QStringList names;
    for (const ProductModel& p : products)
        names << p.name;
    return names;
}
