/*
 * Gives the app two store-shell descriptors for this feature, a redirect from the older coupons
 * path and the offers page it leads to.
 */
#include "features/offers/offers_module.h"

#include "core/routing/route_builders.h"
#include "domain/permissions/permission_modules.h"
#include "features/offers/offers_routes.h"

QList<ScreenDescriptor> OffersModule::screens() const
{
    // Only the page descriptor carries a nav entry and a permission module, so the redirect adds
    // nothing to the navigation.
    return {
        {.routes = {RouteEntry::redirect(OffersRoutes::coupons(), OffersRoutes::offers())},
         .shell = Shells::store,
         .order = 240,
         .crumb = Crumb{"Offers & Loyalty"}},
        {.screen = "OffersLoyaltyScreen",
         .module = OffersRoutes::module,
         .routes = {RouteEntry::quiet(OffersRoutes::offers(), "OffersLoyaltyScreen")},
         .shell = Shells::store,
         .order = 250,
         .permissionModule = PermissionModules::coupons,
         .nav = NavEntry{NavEntry::Group::Hospitality, "local_offer", "Offers & Loyalty", 1},
         .crumb = Crumb{"Offers & Loyalty"}},
    };
}
