/*
 * Builds the path of a store's guest menu with the id encoded, adding the "restaurant" query only
 * for a name that is not blank.
 */
#include "features/menu/menu_routes.h"

#include "core/routing/route_location.h"

QString MenuRoutes::customerMenu(const QString& storeId, const QString& restaurant)
{
    RouteLocation location{QStringLiteral("/menu/") + RouteLocation::encoded(storeId), {}};
    if (!restaurant.trimmed().isEmpty())
        location.with(QStringLiteral("restaurant"), restaurant);
    return location.full();
}
