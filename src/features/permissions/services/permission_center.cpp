#include "features/permissions/services/permission_center.h"

#include "core/modules/screen_catalog.h"

#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "domain/permissions/permission_policy.h"
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"

#include <algorithm>

namespace {

const QString cleanlinessRoute = QStringLiteral("/cleanliness");
const QString settingsRoute = QStringLiteral("/settings");

bool isActiveMember(const StoreMember* member)
{
    return member && member->status == MemberStatus::active;
}

}

const QList<PermissionCenter::NavRoute>& PermissionCenter::navRoutes()
{
    static const QList<NavRoute> routes = [] {
        QList<NavRoute> list;
        for (const ScreenDescriptor& screen : ScreenCatalog::all())
            if (screen.panel && screen.panel->opens != PanelLink::Opens::No)
                list.append({screen.paths().value(0), screen.panel->index});
        std::stable_sort(list.begin(), list.end(), [](const NavRoute& a, const NavRoute& b) { return a.second < b.second; });
        return list;
    }();
    return routes;
}

PermissionMap PermissionCenter::effectiveStaffPermissions(const StaffModel& staff)
{
    return PermissionPolicy::effectivePermissions(
        staff.permissionMode, PermissionPolicy::staffRoleDefaults(staff.role),
        staff.customPermissions, staff.permissions, staff.revokedPermissions);
}

QStringList PermissionCenter::memberActionsForRoute(const StoreMember& member, const QString& route)
{
    return actionsForRoute(member.effectivePermissions(), route, member.permissions.has_value(),
                           [&member] { return PermissionPolicy::memberRoleDefaults(member.role); });
}

QStringList PermissionCenter::staffActionsForRoute(const StaffModel& staff, const PermissionMap& effective,
                                                   const QString& route)
{
    return actionsForRoute(effective, route, staff.permissions.has_value(),
                           [&staff] { return PermissionPolicy::staffRoleDefaults(staff.role); });
}

QStringList PermissionCenter::actionsForRoute(const PermissionMap& effective, const QString& route,
                                              bool hasStoredPermissions,
                                              const std::function<PermissionMap()>& roleDefaults)
{
    const QString permissionRoute = PermissionConfig::resolvePermissionRoute(route);
    QStringList actions = effective.value(PermissionPanels::resolvePanelRoute(permissionRoute));
    if (isTableLinkedOrderRoute(route)) {
        const QStringList derived =
            deriveOrderActionsFromTableActions(effective.value(QStringLiteral("/tables")));
        if (!derived.isEmpty()) {
            for (const QString& action : derived) {
                if (!actions.contains(action))
                    actions.append(action);
            }
            return actions;
        }
    }
    if (!actions.isEmpty())
        return actions;
    // Records from before settings rights were stored fall back to their role's defaults.
    if (isSettingsPermissionRoute(permissionRoute) && !hasStoredPermissions) {
        const QStringList defaults = roleDefaults().value(permissionRoute);
        if (!defaults.isEmpty())
            return defaults;
    }
    return effective.value(permissionRoute);
}

bool PermissionCenter::isSettingsPermissionRoute(const QString& permissionRoute)
{
    return permissionRoute == settingsRoute || permissionRoute == QLatin1String("/settings/hardware");
}

bool PermissionCenter::isTableLinkedOrderRoute(const QString& route)
{
    return route == QLatin1String("/orders") || route.startsWith(QLatin1String("/orders/"));
}

QStringList PermissionCenter::deriveOrderActionsFromTableActions(const QStringList& tableActions)
{
    QStringList derived;
    if (tableActions.isEmpty())
        return derived;
    if (tableActions.contains(QLatin1String("view")))
        derived.append(QStringLiteral("view"));
    // Whoever may change tables may also open orders on them.
    if (tableActions.contains(QLatin1String("update")))
        derived.append({QStringLiteral("create"), QStringLiteral("update")});
    if (tableActions.contains(QLatin1String("delete")))
        derived.append(QStringLiteral("delete"));
    return derived;
}

bool PermissionCenter::isAlwaysViewableUtilityRoute(const QString& route)
{
    return route == QLatin1String("/notifications") || route == QLatin1String("/support")
        || route.startsWith(QLatin1String("/support/"));
}

std::optional<bool> PermissionCenter::fixedAnswer(PermissionAction action, bool isOwner, const QString& route)
{
    // Checks are records: once made they are never changed or removed.
    if (route == cleanlinessRoute && (action == PermissionAction::update || action == PermissionAction::delete_))
        return false;
    if (PermissionPanels::resolvePanelRoute(route) == settingsRoute)
        return isOwner;
    return std::nullopt;
}

bool PermissionCenter::hasStaffAction(PermissionAction action, bool isOwner, const QString& route,
                                      const StaffModel& staff, const PermissionMap& effective)
{
    if (const std::optional<bool> fixed = fixedAnswer(action, isOwner, route))
        return *fixed;
    return staff.isActive && staffActionsForRoute(staff, effective, route).contains(enumName(action));
}

bool PermissionCenter::hasAction(PermissionAction action, bool isOwner, const QString& route,
                                 const StoreMember* member, const StaffModel* staff)
{
    if (const std::optional<bool> fixed = fixedAnswer(action, isOwner, route))
        return *fixed;
    if (staff)
        return hasStaffAction(action, isOwner, route, *staff, effectiveStaffPermissions(*staff));
    if (isOwner)
        return true;
    // A member with the owner's role keeps the checks whatever their own rights say.
    if (route == cleanlinessRoute && member && member->role == StoreRole::owner)
        return member->status == MemberStatus::active;
    return isActiveMember(member) && memberActionsForRoute(*member, route).contains(enumName(action));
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
    if (route == cleanlinessRoute) {
        return {true, canView(isOwner, route, member, staff),
                hasAction(PermissionAction::create, isOwner, route, member, staff), false, false};
    }
    if (!staff) {
        if (isOwner)
            return RoutePermissionState::allowedAll();
        if (!member)
            return RoutePermissionState::deniedAll();
    }
    const StoreMember* judgedMember = staff ? nullptr : member;
    return {true, canView(false, route, judgedMember, staff),
            hasAction(PermissionAction::create, false, route, judgedMember, staff),
            hasAction(PermissionAction::update, false, route, judgedMember, staff),
            hasAction(PermissionAction::delete_, false, route, judgedMember, staff)};
}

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
    if (isOwner || !member)
        return QStringLiteral("/billing");
    QString candidate = QStringLiteral("/billing");
    if (member->role == StoreRole::accountant)
        candidate = QStringLiteral("/dashboard");
    else if (member->role == StoreRole::staff)
        candidate = QStringLiteral("/orders");
    if (canView(false, candidate, member, nullptr))
        return candidate;
    return firstAccessibleNavRoute(member, nullptr).value_or(QStringLiteral("/billing"));
}

QList<int> PermissionCenter::visibleNavIndices(bool isOwner, const StoreMember* member,
                                               const StaffModel* staff)
{
    QList<int> indices;
    for (const NavRoute& nav : navRoutes()) {
        // The staff member on the device decides, not the account it runs under.
        const bool visible = (isOwner && !staff) || canView(false, nav.first, member, staff);
        if (visible && !indices.contains(nav.second))
            indices.append(nav.second);
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

QString PermissionCenter::panelOrScreenLabelFor(const QString& route)
{
    if (const PermissionPanelDef* panel = PermissionPanels::panelForRoute(route))
        return panel->label();
    const ScreenDef* screen = PermissionConfig::screenForRoute(
        PermissionPanels::resolvePanelRoute(PermissionConfig::resolvePermissionRoute(route)));
    return screen ? screen->label : route;
}

QString PermissionCenter::deniedActionMessage(const QString& route, PermissionAction action)
{
    return QStringLiteral("You do not have permission to %1 %2.")
        .arg(enumLabel(action).toLower(), panelOrScreenLabelFor(route));
}

QString PermissionCenter::deniedViewMessage(const QString& route)
{
    return QStringLiteral("You do not have permission to view %1.").arg(panelOrScreenLabelFor(route));
}
