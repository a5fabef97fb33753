#pragma once
#include "functions/function_registry.h"

// "sendRegistrationOTP", "verifyRegistrationOTP" and "redeemEmailVerificationProof": a code
// mailed to the outbox, checked for a proof, and the proof redeemed by the account whose address
// it is for.
void addEmailCodeFunctions(FunctionRegistry& registry);
