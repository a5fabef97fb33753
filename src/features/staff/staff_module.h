#pragma once
#include "core/modules/screen_descriptor.h"

// The staff feature: staff, attendance, shifts, the cash register and the PIN sign-in.
class StaffModule
{
public:
    static QList<ScreenDescriptor> screens();
};
