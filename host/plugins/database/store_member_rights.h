#pragma once
#include "functions/members/member_rules.h"
#include "store/rules/store_rules.h"

// The rights a member record gives in its store, by the domain's rights check: panel
// routes and their actions for an active member, nothing for an invited or disabled one or
// a record that cannot be read. What the store of record's rules consult.
StoreRules::ModuleRights storeMemberRights(const QVariantMap& memberRecord);

// The domain's answers for the member functions: its refusal texts and the map
// every new member starts with.
MemberRules storeMemberRules();
