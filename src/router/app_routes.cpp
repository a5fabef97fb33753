#include "router/app_routes.h"
#include "app/feature_modules.h"

#include "core/modules/screen_catalog.h"

namespace AppRoutes {

const QList<RouteEntry>& table()
{
    static const QList<RouteEntry> routes = ScreenCatalog::routeTable(FeatureModules::screens());
    return routes;
}

}
