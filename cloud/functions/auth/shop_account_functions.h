#pragma once
#include "functions/function_registry.h"

// "completeHotelSetup" and "deleteUserAccount": the first shop details of the caller's own
// profile, and the caller's account removed with what only it used.
void addShopAccountFunctions(FunctionRegistry& registry);
