#pragma once
#include "functions/function_registry.h"

// "createDesktopLoginSession", "redeemDesktopLoginSession" (poll and cancel) and
// "generateDesktopToken": the server side of the desktop's browser sign-in.
void addDesktopLoginFunctions(FunctionRegistry& registry);
