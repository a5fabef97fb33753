#pragma once
#include "core/modules/screen_descriptor.h"

// The kitchen feature: the kitchen display.
class KitchenModule
{
public:
    static QList<ScreenDescriptor> screens();
};
