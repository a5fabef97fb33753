#pragma once
#include "core/modules/screen_descriptor.h"

// The till feature: the walk-in till, the bills and an order's bill.
class BillingModule
{
public:
    static QList<ScreenDescriptor> screens();
};
