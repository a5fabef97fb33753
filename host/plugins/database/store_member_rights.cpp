#include "store_member_rights.h"

#include "domain/permissions/member_rights.h"
#include "domain/permissions/permission_config.h"

StoreRules::ModuleRights storeMemberRights(const QVariantMap& memberRecord)
{
    return MemberRights::recordRights(memberRecord);
}

MemberRules storeMemberRules()
{
    MemberRules rules;
    rules.refusal = &MemberRights::refusal;
    rules.newMemberPermissions = permissionMapToVariant(PermissionConfig::minimalAssignedPermissions());
    return rules;
}
