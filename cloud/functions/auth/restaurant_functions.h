#pragma once
#include "functions/function_registry.h"

// "createRestaurant": a new store owned by the caller, with its profile, the caller's list
// entry and owner membership written in one commit.
void addRestaurantFunctions(FunctionRegistry& registry);
