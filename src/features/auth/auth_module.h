#pragma once
#include "core/modules/screen_descriptor.h"

// The sign-in feature: the sign-in, registration and onboarding pages.
class AuthModule
{
public:
    static QList<ScreenDescriptor> screens();
};
