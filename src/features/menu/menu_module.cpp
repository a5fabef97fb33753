/*
 * Registers the guest menu feature: its two services and the screens with their routes. provide()
 * creates the services and publishes them to the shared set, where providers and screen models
 * look them up. screens() describes each page, and its route callbacks turn an address into a
 * screen name with arguments when the route is opened. One menu path serves two screens, as the
 * callback picks the demo menu or the real one from the address.
 */
#include "features/menu/menu_module.h"

#include "core/data/active_store_manager.h"
#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/platform/http_client.h"
#include "core/utils/clock.h"
#include "core/modules/service_set.h"
#include "core/routing/route_builders.h"
#include "features/menu/menu_routes.h"
#include "features/menu/models/demo_menu_link.h"
#include "features/menu/services/public_restaurant_service.h"
#include "features/menu/services/qr_menu_service.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/services/module_mutation_guard.h"

struct MenuModule::Services
{
    // The HTTP client is looked up with find, which can come back with nothing, while the other
    // services are required through get.
    explicit Services(const ServiceSet& set)
        : menu(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>()),
          publicDetails(set.find<HttpClient>(), set.get<const DeploymentSettings>(), set.get<Clock>())
    {
    }

    QrMenuService menu;
    PublicRestaurantService publicDetails;
};

// Constructor and destructor are defined here, after Services is complete, because unique_ptr
// cannot delete a type that is only declared, as it is in the header.
MenuModule::MenuModule() = default;
MenuModule::~MenuModule() = default;

void MenuModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    // Published as const, which is the type users ask for, as in get<const
    // PublicRestaurantService>().
    services.add(std::as_const(m_services->menu));
    services.add(std::as_const(m_services->publicDetails));
}

namespace {

using RouteBuilders::putQuery;

// A guest page the app does not draw itself: its address on the local cloud, to open or copy.
ScreenDescriptor guestLink(int order, const QString& path, const QString& screen)
{
    return {.screen = screen,
            .module = MenuRoutes::module,
            .component = MenuRoutes::guestPageLinkComponent(),
            .routes = {RouteEntry::plain(path, screen,
                                         [screen](const RouteState& s) {
                                             // The whole location is passed on, not just the
                                             // pattern, so the link page can show the address with
                                             // its real store and order ids. The screen name is
                                             // captured by value because the callback runs after
                                             // guestLink() has returned.
                                             return RouteScreen{screen, {{"path", s.location.full()}}};
                                         })},
            .order = order};
}

}  // namespace

QList<ScreenDescriptor> MenuModule::screens() const
{
    ScreenDescriptor status = guestLink(150, "/menu/:hotelId/order/:orderId/status", "OrderStatusScreen");
    // guestLink() takes no permission, so it is set on the finished descriptor. Of the guest
    // links, this is the one tied to a permission module.
    status.permissionModule = PermissionModules::tables;
    return {
        {.screen = "CustomerMenuScreen",
         .module = MenuRoutes::module,
         .routes = {RouteEntry::plain("/menu/:hotelId", "CustomerMenuScreen",
                                      [](const RouteState& s) {
                                          const QString hotelId = s.parameter("hotelId");
                                          // Tested before the normal arguments are made:
                                          // "/menu/demo_restaurant?demo=true" opens the demo
                                          // screen, while the same store without "demo=true" falls
                                          // through to the customer menu.
                                          if (DemoMenuLink::matches(hotelId, s.location.query))
                                              return RouteScreen{"DemoCustomerMenuScreen",
                                                                 {{"template", s.queryValue("template")}}};
                                          // The preview flag is read from the navigation's extra
                                          // data, not from the query, so adding "preview=true" to
                                          // the address does not set it. Without extra data it is
                                          // false.
                                          QVariantMap args{{"hotelId", hotelId},
                                                           {"preview", s.extra.toMap().value("preview").toBool()}};
                                          // The name that MenuRoutes::customerMenu() writes into
                                          // the query.
                                          putQuery(args, s, QStringLiteral("restaurant"));
                                          return RouteScreen{"CustomerMenuScreen", args};
                                      })},
         .order = 110},
        // Shown by the route above for the demo menu link.
        {.screen = "DemoCustomerMenuScreen", .module = MenuRoutes::module, .order = 111},
        guestLink(120, "/order/:hotelId", "CustomerOrderScreen"),
        guestLink(130, "/rate/:hotelId", "CustomerFeedbackScreen"),
        guestLink(140, "/reserve/:hotelId", "CustomerReservationScreen"),
        status,
        {.screen = "QrMenuScreen",
         .module = MenuRoutes::module,
         .routes = {RouteEntry::quiet(MenuRoutes::qrMenu(), "QrMenuScreen")},
         .shell = Shells::store,
         .order = 60,
         .nav = NavEntry{NavEntry::Group::Till, "qr_code_2", "QR Menu", 1},
         .crumb = Crumb{"QR Menu", Crumb::Match::Below}},
    };
}
