#pragma once
#include "functions/function_registry.h"

// "redeemReferralCode": the caller names the code another owner invited them with; the reward
// is recorded once per caller, under their uid.
void addReferralFunctions(FunctionRegistry& registry);
