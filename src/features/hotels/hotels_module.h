#pragma once
#include "core/modules/screen_descriptor.h"

// The store list feature.
class HotelsModule
{
public:
    static QList<ScreenDescriptor> screens();
};
