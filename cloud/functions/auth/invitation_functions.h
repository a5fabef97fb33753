#pragma once
#include "functions/function_registry.h"

// "resolvePendingInvites": the caller's invitations and placeholder memberships, addressed to
// the e-mail of their account, become memberships of those stores. The member records are the
// stores' own, so only the server writes them.
void addInvitationFunctions(FunctionRegistry& registry);
