#pragma once
#include "core/modules/screen_descriptor.h"

// The members and permissions feature.
class PermissionsModule
{
public:
    static QList<ScreenDescriptor> screens();
};
