#pragma once
#include "functions/function_registry.h"

// "createRestaurant": a new store owned by the caller, with its profile, the caller's list
// entry and owner membership written in one commit. "setHotelStatus": the owner turns a store
// on or off, on its profile and on every owner's list entry.
void addRestaurantFunctions(FunctionRegistry& registry);
