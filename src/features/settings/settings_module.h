#pragma once
#include "core/modules/screen_descriptor.h"

// The settings feature.
class SettingsModule
{
public:
    static QList<ScreenDescriptor> screens();
};
