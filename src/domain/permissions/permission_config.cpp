#include "domain/permissions/permission_config.h"

#include "core/modules/screen_catalog.h"
#include "domain/permissions/permission_modules.h"

namespace {

using A = PermissionAction;

const QList<PermissionAction> allFour{A::view, A::create, A::update, A::delete_};
const QList<PermissionAction> viewOnly{A::view};
const QList<PermissionAction> viewCreate{A::view, A::create};
const QList<PermissionAction> viewUpdate{A::view, A::update};

bool isSettingsSubRoute(const QString& route)
{
    return route == QLatin1String("/settings") || route.startsWith(QLatin1String("/settings/"));
}

}

QStringList ScreenDef::supportedActionKeys() const
{
    QStringList keys;
    for (PermissionAction action : actions)
        keys.append(enumName(action));
    return keys;
}

const QList<ScreenDef>& PermissionConfig::screens()
{
    static const QList<ScreenDef> table{
        {PermissionModules::billing, "POS Billing", "Core", allFour},
        {PermissionModules::products, "Menu & Ingredient Management", "Core", allFour},
        {PermissionModules::dashboard, "Dashboard", "Core", viewOnly},
        {PermissionModules::bills, "Bills & Expenses", "Core", viewCreate},
        {PermissionModules::qrMenu, "QR Menu", "Core", viewUpdate},
        {PermissionModules::kitchen, "Kitchen Display System", "Orders & Kitchen", viewUpdate},
        {PermissionModules::tables, "Table & Order Management", "Orders & Kitchen", allFour},
        {PermissionModules::khata, "Khata Ledger", "Finance", allFour},
        {PermissionModules::staff, "Staff Management & Payroll", "Staff", allFour},
        {PermissionModules::myAttendance, "My Profile & Attendance", "Staff", viewCreate},
        {PermissionModules::cashRegister, "Cash Register", "Staff", {A::view, A::create, A::update}},
        {PermissionModules::vendors, "Vendor Management", "Inventory", allFour},
        {PermissionModules::wastage, "Food Wastage Tracking", "Inventory", viewCreate},
        {PermissionModules::cleanliness, "Cleanliness Checks", "Hospitality", viewCreate},
        {PermissionModules::coupons, "Offers, Coupons & Loyalty", "Hospitality", allFour},
        {PermissionModules::feedback, "Customer Feedback", "Hospitality", viewOnly},
        {PermissionModules::reports, "Reports & Analytics", "Reports", viewOnly},
        {PermissionModules::events, "Reservations, Events & Compliance", "Compliance", allFour},
        {PermissionModules::settings, "Settings", "Settings", viewOnly},
        {PermissionModules::hardwareSettings, "Hardware Settings", "Settings", viewUpdate},
    };
    return table;
}

const QList<PermissionConfig::RouteGroup>& PermissionConfig::routeGroups()
{
    return ScreenCatalog::installedPermissionGroups();
}

QString PermissionConfig::resolvePermissionRoute(const QString& route)
{
    if (route == QLatin1String("/settings/hardware"))
        return route;
    if (isSettingsSubRoute(route))
        return QStringLiteral("/settings");
    // Before the groups: every concrete order page, its bill page included, is a table page.
    if (route == QLatin1String("/orders") || route.startsWith(QLatin1String("/orders/")))
        return QStringLiteral("/tables");
    for (const RouteGroup& group : routeGroups()) {
        if (group.second.contains(route))
            return group.first;
        for (const QString& member : group.second) {
            if (matchesRouteTemplate(member, route))
                return group.first;
        }
    }
    return route;
}

bool PermissionConfig::matchesRouteTemplate(const QString& routeTemplate, const QString& path)
{
    if (!routeTemplate.contains(QLatin1Char(':')))
        return false;
    const QStringList templateSegments = routeTemplate.split(QLatin1Char('/'));
    const QStringList pathSegments = path.split(QLatin1Char('/'));
    if (templateSegments.size() != pathSegments.size())
        return false;
    for (qsizetype i = 0; i < templateSegments.size(); ++i) {
        const QString& expected = templateSegments.at(i);
        const QString& actual = pathSegments.at(i);
        if (expected.startsWith(QLatin1Char(':'))) {
            if (actual.isEmpty())
                return false;
        } else if (expected != actual) {
            return false;
        }
    }
    return true;
}

const ScreenDef* PermissionConfig::screenForRoute(const QString& route)
{
    for (const ScreenDef& screen : screens()) {
        if (screen.route == route)
            return &screen;
    }
    return nullptr;
}

QList<PermissionAction> PermissionConfig::supportedActionsForRoute(const QString& route)
{
    const ScreenDef* screen = screenForRoute(resolvePermissionRoute(route));
    return screen ? screen->actions : allPermissionActions();
}

QStringList PermissionConfig::normalizeActions(const QString& route, const QStringList& actions,
                                               bool ensureViewForMutations)
{
    const ScreenDef* screen = screenForRoute(route);
    if (!screen) {
        QStringList unique;
        for (const QString& action : actions) {
            if (!unique.contains(action))
                unique.append(action);
        }
        return unique;
    }
    const QStringList supported = screen->supportedActionKeys();
    QStringList kept;
    for (const QString& action : actions) {
        if (supported.contains(action))
            kept.append(action);
    }
    const QString view = enumName(PermissionAction::view);
    if (ensureViewForMutations && !kept.contains(view) && supported.contains(view)) {
        for (PermissionAction mutation :
             {PermissionAction::create, PermissionAction::update, PermissionAction::delete_}) {
            if (kept.contains(enumName(mutation))) {
                kept.append(view);
                break;
            }
        }
    }
    QStringList result;
    for (const QString& key : supported) {
        if (kept.contains(key))
            result.append(key);
    }
    return result;
}

PermissionMap PermissionConfig::normalizePermissions(const PermissionMap& map,
                                                     bool ensureViewForMutations)
{
    PermissionMap merged;
    for (auto [route, actions] : map.asKeyValueRange()) {
        uniteActions(merged, resolvePermissionRoute(route), actions);
    }
    PermissionMap result;
    for (auto [route, actions] : merged.asKeyValueRange()) {
        const QStringList normalized = normalizeActions(route, actions, ensureViewForMutations);
        if (!normalized.isEmpty())
            result.insert(route, normalized);
    }
    return result;
}

PermissionMap PermissionConfig::minimalAssignedPermissions()
{
    return normalizePermissions({{"/my-attendance", {"view", "create"}}});
}
