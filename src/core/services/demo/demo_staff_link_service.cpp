#include "core/services/demo/demo_staff_link_service.h"

#include "core/data/db/database_error.h"
#include "core/data/demo/seed/seed_run.h"
#include "features/permissions/models/permission_config.h"
#include "features/permissions/models/permission_panels.h"
#include "features/permissions/services/permission_center.h"

#include <algorithm>

namespace {

DatabaseError stateError(const char* message)
{
    return DatabaseError::state(QString::fromUtf8(message));
}

StoreRole memberRoleFor(StaffRole role)
{
    switch (role) {
    case StaffRole::manager:
        return StoreRole::manager;
    case StaffRole::cashier:
        return StoreRole::cashier;
    case StaffRole::chef:
    case StaffRole::waiter:
        break;
    }
    return StoreRole::custom;
}

}  // namespace

StaffRole DemoStaffLinkService::staffRole(const StoreMember& member, StaffRole fallback)
{
    switch (member.role) {
    case StoreRole::owner:
        throw stateError("The demo owner cannot be PIN staff.");
    case StoreRole::manager:
        return StaffRole::manager;
    case StoreRole::cashier:
    case StoreRole::accountant:
        return StaffRole::cashier;
    case StoreRole::staff:
        return StaffRole::waiter;
    case StoreRole::custom:
        break;
    }
    const QString name = member.customRoleName.value_or(QString()).trimmed().toLower();
    for (StaffRole role : {StaffRole::chef, StaffRole::waiter, StaffRole::cashier, StaffRole::manager}) {
        if (name == enumName(role))
            return role;
    }
    return fallback;
}

StoreMember DemoStaffLinkService::memberForStaff(const StaffModel& staff, const std::optional<StoreMember>& existing)
{
    const bool keepsRole = existing && existing->role != StoreRole::owner
                           && staffRole(*existing, staff.role) == staff.role;

    // What the staff member may do, asked of the permission centre as an active non-owner.
    StaffModel active = staff;
    active.isActive = true;
    PermissionMap allowed;
    for (const ScreenDef& screen : PermissionConfig::screens()) {
        QStringList actions;
        for (PermissionAction action : screen.actions) {
            if (PermissionCenter::hasAction(action, false, screen.route, nullptr, &active))
                actions.append(enumName(action));
        }
        allowed.insert(screen.route, actions);
    }
    const PermissionMap permissions = PermissionPanels::normalizeToPanelPermissions(allowed);

    StoreMember member;
    member.uid = staff.id;
    member.email = staff.email.value_or(QString());
    member.displayName = staff.name;
    member.role = keepsRole ? existing->role : memberRoleFor(staff.role);
    if (member.role == StoreRole::custom) {
        member.customRoleName = keepsRole && existing->customRoleName ? *existing->customRoleName
                                                                     : enumLabel(staff.role);
    }
    member.status = staff.isActive ? MemberStatus::active : MemberStatus::disabled;
    member.permissionMode = PermissionMode::customOnly;
    member.permissions = permissions;
    member.customPermissions = permissions;
    member.joinedAt = existing ? existing->joinedAt : staff.createdAt;
    member.invitedBy = DemoSeed::storeId();
    return member;
}
