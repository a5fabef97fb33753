#include "router/app_routes.h"
#include "app/feature_modules.h"

#include "core/modules/screen_catalog.h"
#include "core/routing/route_location.h"

#include <QSet>

namespace AppRoutes {

const QList<RouteEntry>& table()
{
    static const QList<RouteEntry> routes = ScreenCatalog::routeTable(FeatureModules::screens());
    return routes;
}

bool showsPlaceholder(const QString& location)
{
    static const QSet<QString> built = [] {
        QSet<QString> screens;
        for (const ScreenDescriptor& screen : FeatureModules::screens())
            if (!screen.componentUrl().isEmpty())
                screens.insert(screen.screen);
        return screens;
    }();
    const RouteLocation parsed = RouteLocation::parse(location);
    const RouteMatch match = matchRoute(table(), parsed.path);
    if (!match.matched() || match.route->kind == RouteKind::Redirect || match.route->kind == RouteKind::Shell)
        return false;
    const RouteScreen screen = match.route->screenFor(RouteState{parsed, match.parameters, {}});
    return !built.contains(screen.screen);
}

}
