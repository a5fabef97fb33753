#pragma once
#include "core/modules/screen_descriptor.h"

// The guest menu's design and link: the QR menu page.
class MenuModule
{
public:
    static QList<ScreenDescriptor> screens();
};
