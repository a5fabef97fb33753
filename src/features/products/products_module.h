#pragma once
#include "core/modules/screen_descriptor.h"

// The menu feature: products, combos, specials and ingredients.
class ProductsModule
{
public:
    static QList<ScreenDescriptor> screens();
};
