#pragma once
#include "functions/function_registry.h"

// The store side of support: tickets and messages of the caller's own account, which the
// store id and e-mail of the token name. A ticket of another account, or an unknown one, is
// refused; oversize or blank texts are INVALID_ARGUMENT; a repeat with the same ids writes
// nothing again. Each is one commit, judged on the ticket as the store holds it then.
void addSupportFunctions(FunctionRegistry& registry);
