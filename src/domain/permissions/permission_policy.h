#pragma once
#include "domain/permissions/permission_map.h"
#include "domain/permissions/permission_mode.h"
#include "domain/permissions/store_role.h"
#include "domain/permissions/staff_role.h"

#include <optional>

// The default rights of every member role and every PIN staff role, and the one rule that turns a principal's role
// defaults, mode and stored maps into its effective rights (members and PIN staff alike).
// Every map is built afresh on each call.
class PermissionPolicy
{
public:
    static PermissionMap memberRoleDefaults(StoreRole role);
    // Every staff role may also view and record cleanliness checks.
    static PermissionMap staffRoleDefaults(StaffRole role);

    // Panel-normalised effective rights. The assigned map is the custom map, else the plain
    // map, else the minimal assignment (an empty stored map counts as present). Revocations
    // are panel-normalised without adding view, so revoking a change action never takes view
    // with it, and revoking view alone is void while a change action remains.
    static PermissionMap effectivePermissions(PermissionMode mode, const PermissionMap& roleDefaults,
                                              const std::optional<PermissionMap>& customPermissions,
                                              const std::optional<PermissionMap>& permissions,
                                              const std::optional<PermissionMap>& revokedPermissions);

private:
    static PermissionMap everyScreenWithAllActions();
};
