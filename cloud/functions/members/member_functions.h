#pragma once
#include "functions/function_registry.h"
#include "functions/members/member_rules.h"

// "inviteMember", "updateMember", "removeMember" and "ensureOwnerMember": a store's member
// records, its invitations and the invitees' list entries are written only here. Each takes
// the caller from the ID token and acts on the store named by "storeId" when the caller owns
// it or holds the action on "/members" there.
void addMemberFunctions(FunctionRegistry& registry, MemberRules rules);
