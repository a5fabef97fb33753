#pragma once
#include "functions/function_registry.h"

// The phone hand-off: "createPhoneVerificationHandoff" gives the signed-in owner a nonce for
// 10 minutes, "sendPhoneVerificationCode" texts a six-digit code for it, and
// "confirmPhoneVerification" checks the code (10 minutes, five tries) and records the number
// on the nonce's account. Only the nonce's own account may send or confirm.
void addPhoneVerificationFunctions(FunctionRegistry& registry);
