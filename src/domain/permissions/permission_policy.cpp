/*
 * Supplies the default rights of each role and combines them with a person's stored maps. The role
 * methods build a raw map from route literals or from the screen configuration and pass it through
 * normalisation. effectivePermissions takes such a map from its caller, brings all its inputs onto
 * panel routes, and then picks or merges them by mode. Nothing is kept between calls.
 */
#include "domain/permissions/permission_policy.h"

#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"

namespace {

const QStringList viewCreateKeys{"view", "create"};

QStringList allActions()
{
    // The keys are the enum's value names, the same texts the literal lists here use, so both
    // kinds of list can be compared and united.
    QStringList keys;
    for (PermissionAction action : allPermissionActions())
        keys.append(enumName(action));
    return keys;
}

// A cashier takes payments and runs the register, whether a store member or PIN staff.
PermissionMap cashierDefaults()
{
    return {{"/billing", allActions()}, {"/khata", allActions()}, {"/cash-register", allActions()},
            {"/bills", viewCreateKeys}, {"/tables", {"view"}}, {"/my-attendance", viewCreateKeys}};
}

}

PermissionMap PermissionPolicy::everyScreenWithAllActions()
{
    // Each screen gets only the actions it supports, not the full list, so the result follows the
    // screen configuration when that changes.
    PermissionMap map;
    for (const ScreenDef& screen : PermissionConfig::screens())
        map.insert(screen.route, screen.supportedActionKeys());
    return map;
}

PermissionMap PermissionPolicy::memberRoleDefaults(StoreRole role)
{
    PermissionMap raw;
    switch (role) {
    case StoreRole::owner:
    case StoreRole::manager:
        raw = everyScreenWithAllActions();
        break;
    case StoreRole::accountant:
        raw = {{"/billing", {"view"}}, {"/khata", allActions()}, {"/bills", allActions()},
               {"/dashboard", {"view"}}, {"/reports", {"view"}}, {"/my-attendance", viewCreateKeys},
               {"/settings", {"view"}}};
        break;
    case StoreRole::cashier:
        raw = cashierDefaults();
        break;
    case StoreRole::staff:
        raw = {{"/tables", {"view"}}, {"/kitchen", {"view"}}, {"/my-attendance", viewCreateKeys}};
        break;
    // A custom role has no defaults: its rights can come only from the maps stored for the member.
    case StoreRole::custom:
        break;
    }
    return PermissionConfig::normalizePermissions(raw);
}

PermissionMap PermissionPolicy::staffRoleDefaults(StaffRole role)
{
    PermissionMap raw;
    switch (role) {
    case StaffRole::waiter:
        raw = {{"/tables", {"view", "update"}}, {"/kitchen", {"view"}}, {"/my-attendance", viewCreateKeys},
               {"/feedback", {"view"}}};
        break;
    case StaffRole::chef:
        raw = {{"/kitchen", {"view", "update"}}, {"/my-attendance", viewCreateKeys}, {"/wastage", viewCreateKeys}};
        break;
    case StaffRole::manager:
        raw = everyScreenWithAllActions();
        break;
    case StaffRole::cashier:
        raw = cashierDefaults();
        break;
    }
    // This runs after the switch so that it covers all the roles. insert replaces an existing
    // entry, so the manager's "/cleanliness" list from the screens also becomes view and create
    // before normalisation.
    raw.insert(QStringLiteral("/cleanliness"), viewCreateKeys);
    return PermissionConfig::normalizePermissions(raw);
}

PermissionMap PermissionPolicy::effectivePermissions(
    PermissionMode mode, const PermissionMap& roleDefaults,
    const std::optional<PermissionMap>& customPermissions,
    const std::optional<PermissionMap>& permissions,
    const std::optional<PermissionMap>& revokedPermissions)
{
    // Both maps must be on panel routes before they are combined, or the same right under two
    // route spellings would be neither united nor revoked.
    const PermissionMap role = PermissionPanels::normalizeToPanelPermissions(roleDefaults);
    const PermissionMap assigned = PermissionPanels::normalizeToPanelPermissions(
        customPermissions.value_or(permissions.value_or(PermissionConfig::minimalAssignedPermissions())));
    switch (mode) {
    case PermissionMode::roleOnly:
        return role;
    case PermissionMode::customOnly:
        return assigned;
    case PermissionMode::rolePlusCustom:
        break;
    }
    // Only role-plus-custom mode gets this far; the other two modes return above and ignore
    // revocations.
    const PermissionMap revoked = PermissionPanels::normalizeToPanelPermissions(
        revokedPermissions.value_or(PermissionMap()), false);
    // For example, role "/tables" [view, update] with assigned [view, create] gives [view, update,
    // create]; revoking update then leaves [view, create]. Revocations come last, so they also
    // take away actions the assigned map grants.
    PermissionMap combined = role;
    for (auto [route, actions] : assigned.asKeyValueRange())
        uniteActions(combined, route, actions);
    for (auto [route, actions] : revoked.asKeyValueRange()) {
        // Without this check the insert below would add an empty entry for a route that was never
        // granted.
        if (!combined.contains(route))
            continue;
        QStringList remaining = combined.value(route);
        for (const QString& action : actions)
            remaining.removeAll(action);
        combined.insert(route, remaining);
    }
    // Removing actions can leave a change action without its view or a route with an empty list,
    // so the result is normalised once more.
    return PermissionConfig::normalizePermissions(combined);
}
