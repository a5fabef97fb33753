#include "router/app_routes.h"

#include "core/modules/screen_catalog.h"

namespace AppRoutes {

const QList<RouteEntry>& table()
{
    static const QList<RouteEntry> routes = ScreenCatalog::routeTable(ScreenCatalog::all());
    return routes;
}

}
