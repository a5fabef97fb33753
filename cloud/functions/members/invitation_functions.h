#pragma once
#include "functions/function_registry.h"

// "acceptMemberInvites": the invitations and placeholder memberships addressed to the verified
// e-mail of the caller's account become memberships of those stores, each invitation once. The
// member records are the stores' own, so only the server writes them.
void addInvitationFunctions(FunctionRegistry& registry);
