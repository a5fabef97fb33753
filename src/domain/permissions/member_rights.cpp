#include "domain/permissions/member_rights.h"

#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "domain/permissions/permission_policy.h"
#include "domain/permissions/store_member.h"

namespace {

const QString cleanlinessRoute = QStringLiteral("/cleanliness");
const QString settingsRoute = QStringLiteral("/settings");

bool isActiveMember(const StoreMember* member)
{
    return member && member->status == MemberStatus::active;
}

std::optional<StoreMember> memberOf(const QVariantMap& memberRecord)
{
    ReadResult<StoreMember> read = StoreMember::fromMap(QString(), memberRecord);
    if (!read)
        return std::nullopt;
    return read.take();
}

}  // namespace

QStringList MemberRights::memberActionsForRoute(const StoreMember& member, const QString& route)
{
    return actionsForRoute(member.effectivePermissions(), route, member.permissions.has_value(),
                           [&member] { return PermissionPolicy::memberRoleDefaults(member.role); });
}

QStringList MemberRights::actionsForRoute(const PermissionMap& effective, const QString& route,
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

bool MemberRights::isSettingsPermissionRoute(const QString& permissionRoute)
{
    return permissionRoute == settingsRoute || permissionRoute == QLatin1String("/settings/hardware");
}

bool MemberRights::isTableLinkedOrderRoute(const QString& route)
{
    return route == QLatin1String("/orders") || route.startsWith(QLatin1String("/orders/"));
}

QStringList MemberRights::deriveOrderActionsFromTableActions(const QStringList& tableActions)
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

std::optional<bool> MemberRights::fixedAnswer(PermissionAction action, bool isOwner, const QString& route)
{
    // Checks are records: once made they are never changed or removed.
    if (route == cleanlinessRoute && (action == PermissionAction::update || action == PermissionAction::delete_))
        return false;
    if (PermissionPanels::resolvePanelRoute(route) == settingsRoute)
        return isOwner;
    return std::nullopt;
}

bool MemberRights::hasAction(PermissionAction action, bool isOwner, const QString& route, const StoreMember* member)
{
    if (const std::optional<bool> fixed = fixedAnswer(action, isOwner, route))
        return *fixed;
    if (isOwner)
        return true;
    // A member with the owner's role keeps the checks whatever their own rights say.
    if (route == cleanlinessRoute && member && member->role == StoreRole::owner)
        return member->status == MemberStatus::active;
    return isActiveMember(member) && memberActionsForRoute(*member, route).contains(enumName(action));
}

std::optional<QString> MemberRights::refusal(const std::optional<QVariantMap>& memberRecord, const QString& route,
                                             const QString& actionKey)
{
    std::optional<PermissionAction> found;
    for (PermissionAction candidate : allPermissionActions()) {
        if (enumName(candidate) == actionKey)
            found = candidate;
    }
    if (!found)
        return QStringLiteral("Unknown action.");
    const std::optional<StoreMember> member = memberRecord ? memberOf(*memberRecord) : std::nullopt;
    if (member && hasAction(*found, false, route, &*member))
        return std::nullopt;
    return deniedActionMessage(route, *found);
}

PermissionMap MemberRights::recordRights(const QVariantMap& memberRecord)
{
    const std::optional<StoreMember> member = memberOf(memberRecord);
    if (!member || member->status != MemberStatus::active)
        return {};
    return member->effectivePermissions();
}

QString MemberRights::panelOrScreenLabelFor(const QString& route)
{
    if (const PermissionPanelDef* panel = PermissionPanels::panelForRoute(route))
        return panel->label();
    const ScreenDef* screen = PermissionConfig::screenForRoute(
        PermissionPanels::resolvePanelRoute(PermissionConfig::resolvePermissionRoute(route)));
    return screen ? screen->label : route;
}

QString MemberRights::deniedActionMessage(const QString& route, PermissionAction action)
{
    return QStringLiteral("You do not have permission to %1 %2.")
        .arg(enumLabel(action).toLower(), panelOrScreenLabelFor(route));
}

QString MemberRights::deniedViewMessage(const QString& route)
{
    return QStringLiteral("You do not have permission to view %1.").arg(panelOrScreenLabelFor(route));
}
