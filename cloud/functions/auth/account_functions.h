#pragma once
#include "functions/function_registry.h"

// "exchangeIdToken": a valid ID token for a single-use custom token of the same account.
// "syncAccountVerification": the verification the server knows, written to the caller's store
// profile.
void addAccountFunctions(FunctionRegistry& registry);
