/*
 * Answers what a person may see and do, and which route to open first, from the owner flag, a
 * member record and a staff record. A staff record, when given, takes the place of the member in
 * hasAction, on which canView, the route state and the navigation choices build. MemberRights
 * supplies fixed answers and the member's rights; PermissionPolicy combines the staff member's
 * role defaults with the individual settings. The functions keep no state and load nothing, so
 * callers must pass records that are already current.
 */
#include "features/permissions/services/permission_center.h"

#include "core/modules/screen_catalog.h"

#include "domain/permissions/permission_policy.h"
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"

#include <algorithm>

namespace {

const QString cleanlinessRoute = QStringLiteral("/cleanliness");

}

// Pairs the first path of each screen that opens from a panel with that panel's index. The stable
// sort keeps catalog order among screens sharing an index, which decides the one
// firstAccessibleNavRoute tries first.
QList<PermissionCenter::NavRoute> PermissionCenter::navRoutes()
{
    QList<NavRoute> list;
    for (const ScreenDescriptor& screen : ScreenCatalog::all())
        if (screen.panel && screen.panel->opens != PanelLink::Opens::No)
            list.append({screen.paths().value(0), screen.panel->index});
    std::stable_sort(list.begin(), list.end(), [](const NavRoute& a, const NavRoute& b) { return a.second < b.second; });
    return list;
}

PermissionMap PermissionCenter::effectiveStaffPermissions(const StaffModel& staff)
{
    return PermissionPolicy::effectivePermissions(
        staff.permissionMode, PermissionPolicy::staffRoleDefaults(staff.role),
        staff.customPermissions, staff.permissions, staff.revokedPermissions);
}

QStringList PermissionCenter::staffActionsForRoute(const StaffModel& staff, const PermissionMap& effective,
                                                   const QString& route)
{
    // The role defaults are passed as a function, so they are worked out only if MemberRights asks
    // for them.
    return MemberRights::actionsForRoute(effective, route, staff.permissions.has_value(),
                                         [&staff] { return PermissionPolicy::staffRoleDefaults(staff.role); });
}

// The slash in the prefix keeps the match to real subpages: "/support/42" passes, "/supporters"
// does not.
bool PermissionCenter::isAlwaysViewableUtilityRoute(const QString& route)
{
    return route == QLatin1String("/notifications") || route == QLatin1String("/support")
        || route.startsWith(QLatin1String("/support/"));
}

// Takes the effective map ready made, so a caller asking about many routes builds it once. A fixed
// answer is returned before the active flag is looked at and therefore holds for an inactive
// record too.
bool PermissionCenter::hasStaffAction(PermissionAction action, bool isOwner, const QString& route,
                                      const StaffModel& staff, const PermissionMap& effective)
{
    if (const std::optional<bool> fixed = MemberRights::fixedAnswer(action, isOwner, route))
        return *fixed;
    return staff.isActive && staffActionsForRoute(staff, effective, route).contains(enumName(action));
}

bool PermissionCenter::hasAction(PermissionAction action, bool isOwner, const QString& route,
                                 const StoreMember* member, const StaffModel* staff)
{
    if (!staff)
        return MemberRights::hasAction(action, isOwner, route, member);
    // hasStaffAction asks this as well; asking here first avoids building the permission map when
    // the answer is fixed.
    if (const std::optional<bool> fixed = MemberRights::fixedAnswer(action, isOwner, route))
        return *fixed;
    return hasStaffAction(action, isOwner, route, *staff, effectiveStaffPermissions(*staff));
}

bool PermissionCenter::canView(bool isOwner, const QString& route, const StoreMember* member,
                               const StaffModel* staff)
{
    return isAlwaysViewableUtilityRoute(route)
        || hasAction(PermissionAction::view, isOwner, route, member, staff);
}

RoutePermissionState PermissionCenter::resolveRouteState(bool ready, bool isOwner,
                                                         const QString& route,
                                                         const StaffModel* staff,
                                                         const StoreMember* member)
{
    if (!ready)
        return RoutePermissionState::unresolved();
    // Must stay ahead of the owner shortcut: on this route update and delete are refused to
    // everyone, the owner included, so allowedAll would grant too much.
    if (route == cleanlinessRoute) {
        return {true, canView(isOwner, route, member, staff),
                hasAction(PermissionAction::create, isOwner, route, member, staff), false, false};
    }
    // The shortcuts for owners and for people without a member record apply only when no staff
    // member is acting.
    if (!staff) {
        if (isOwner)
            return RoutePermissionState::allowedAll();
        if (!member)
            return RoutePermissionState::deniedAll();
    }
    // With a staff member acting, the member is dropped and ownership is passed as false below, so
    // the account's rights cannot widen the staff member's.
    const StoreMember* judgedMember = staff ? nullptr : member;
    return {true, canView(false, route, judgedMember, staff),
            hasAction(PermissionAction::create, false, route, judgedMember, staff),
            hasAction(PermissionAction::update, false, route, judgedMember, staff),
            hasAction(PermissionAction::delete_, false, route, judgedMember, staff)};
}

// Tries the navigation routes in panel order, then the QR menu as a last resort. Nothing is
// returned when none of them can be viewed, so callers bring their own fallback.
std::optional<QString> PermissionCenter::firstAccessibleNavRoute(const StoreMember* member,
                                                                 const StaffModel* staff)
{
    for (const NavRoute& nav : navRoutes()) {
        if (canView(false, nav.first, member, staff))
            return nav.first;
    }
    const QString qrMenu = QStringLiteral("/qr-menu");
    if (canView(false, qrMenu, member, staff))
        return qrMenu;
    return std::nullopt;
}

QString PermissionCenter::homeRoute(bool isOwner, const StoreMember* member, const StaffModel* staff)
{
    // The role only suggests a start route. A chef gets "/kitchen" if it can be viewed, else the
    // first navigation route that can, else "/attendance", which is returned without a check.
    if (staff) {
        QString candidate;
        switch (staff->role) {
        case StaffRole::manager:
        case StaffRole::cashier: candidate = QStringLiteral("/billing"); break;
        case StaffRole::chef: candidate = QStringLiteral("/kitchen"); break;
        case StaffRole::waiter: candidate = QStringLiteral("/tables"); break;
        }
        if (canView(false, candidate, nullptr, staff))
            return candidate;
        return firstAccessibleNavRoute(nullptr, staff).value_or(QStringLiteral("/attendance"));
    }
    // No rights are checked here: an owner, or an account whose member record is absent, starts at
    // billing.
    if (isOwner || !member)
        return QStringLiteral("/billing");
    QString candidate = QStringLiteral("/billing");
    if (member->role == StoreRole::accountant)
        candidate = QStringLiteral("/dashboard");
    else if (member->role == StoreRole::staff)
        candidate = QStringLiteral("/orders");
    if (canView(false, candidate, member, nullptr))
        return candidate;
    // Billing is the answer even when it cannot be viewed, because the caller has to be given some
    // route.
    return firstAccessibleNavRoute(member, nullptr).value_or(QStringLiteral("/billing"));
}

QList<int> PermissionCenter::visibleNavIndices(bool isOwner, const StoreMember* member,
                                               const StaffModel* staff)
{
    QList<int> indices;
    for (const NavRoute& nav : navRoutes()) {
        // The staff member on the device decides, not the account it runs under.
        const bool visible = (isOwner && !staff) || canView(false, nav.first, member, staff);
        // Several routes can share a panel index, and one visible route is enough to show it:
        // visible routes with indices 1, 3 and 3 give 1 and 3.
        if (visible && !indices.contains(nav.second))
            indices.append(nav.second);
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}
