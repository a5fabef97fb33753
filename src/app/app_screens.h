#pragma once
#include "core/modules/screen_descriptor.h"

// The application's own pages: the wait while the sign-in state loads, and the store's shell.
namespace AppScreens {

QList<ScreenDescriptor> screens();

}
