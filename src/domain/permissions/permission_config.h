#pragma once
#include "domain/permissions/permission_action.h"
#include "domain/permissions/permission_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// One permission screen: a route with its label, its category and the actions it supports
// (canonical order, always with view).
struct ScreenDef
{
    QString route;
    QString label;
    QString category;
    QList<PermissionAction> actions;

    QStringList supportedActionKeys() const;
};

// Folds page addresses onto permission routes and normalises permission maps. Pure functions
// of their arguments and the constant tables; nothing is cached, callers recompute per check.
class PermissionConfig
{
public:
    using RouteGroup = std::pair<QString, QStringList>;

    // The 20 permission screens, in the order editors and role defaults walk them.
    static const QList<ScreenDef>& screens();
    // Group route → member routes and ":param" templates, tried in this order: the permission
    // modules the installed screen catalogue declares (none before the app installs it, when
    // only permission routes themselves are judged).
    static const QList<RouteGroup>& routeGroups();

    static QString resolvePermissionRoute(const QString& route);
    // The row whose route equals the argument exactly; nullptr when there is none.
    static const ScreenDef* screenForRoute(const QString& route);
    // The resolved route's actions, or all four when it has no row.
    static QList<PermissionAction> supportedActionsForRoute(const QString& route);

    static PermissionMap normalizePermissions(const PermissionMap& map,
                                              bool ensureViewForMutations = true);
    // {"/my-attendance": ["view", "create"]}: where every new member starts.
    static PermissionMap minimalAssignedPermissions();

private:
    static bool matchesRouteTemplate(const QString& routeTemplate, const QString& path);
    static QStringList normalizeActions(const QString& route, const QStringList& actions,
                                        bool ensureViewForMutations);
};
