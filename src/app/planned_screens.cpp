#include "app/planned_screens.h"

#include "core/routing/planned_routes.h"
#include "core/routing/route_builders.h"
#include "domain/permissions/permission_modules.h"
#include "features/auth/auth_routes.h"
#include "features/menu/models/demo_menu_link.h"

namespace PlannedScreens {
namespace {

using namespace RouteBuilders;
using R = RouteEntry;
using Group = NavEntry::Group;

ScreenDescriptor inStore(int order, const QString& path, const QString& screen)
{
    return {.screen = screen, .routes = {R::quiet(path, screen)}, .shell = Shells::store, .order = order};
}

ScreenDescriptor withCrumb(ScreenDescriptor descriptor, const QString& crumb, Crumb::Match match = Crumb::Match::Prefix)
{
    descriptor.crumb = Crumb{crumb, match};
    return descriptor;
}

ScreenDescriptor inModule(ScreenDescriptor descriptor, const QString& permissionModule)
{
    descriptor.permissionModule = permissionModule;
    return descriptor;
}

ScreenDescriptor listed(ScreenDescriptor descriptor, NavEntry entry)
{
    descriptor.nav = std::move(entry);
    return descriptor;
}

QList<ScreenDescriptor> storeScreens()
{
    return {
        withCrumb(inStore(270, "/feedback", "FeedbackScreen"), "QR Feedback"),
        listed(inModule(inStore(280, "/feedback-dashboard", "FeedbackDashboardScreen"), PermissionModules::feedback),
               {Group::Hospitality, "rate_review", "QR Feedback", 3}),
        {.screen = "NotificationsScreen",
         .routes = {R::plain(PlannedRoutes::notifications(), "NotificationsScreen")},
         .shell = Shells::store,
         .order = 430,
         .crumb = Crumb{"Notifications"}},
        {.screen = "MyTicketsScreen",
         .routes = {R::plain(PlannedRoutes::support(), "MyTicketsScreen")},
         .shell = Shells::store,
         .order = 440,
         .crumb = Crumb{"Help & Support"}},
        {.screen = "TicketChatScreen",
         .routes = {R::plain("/support/:id", "TicketChatScreen",
                             [](const RouteState& s) {
                                 return RouteScreen{"TicketChatScreen", {{"ticketId", s.parameter("id")}}};
                             })},
         .shell = Shells::store,
         .order = 450},
    };
}

// The guest pages, open to anyone with the link.
QList<ScreenDescriptor> guestScreens()
{
    return {
        {.screen = "CustomerMenuScreen",
         .routes = {R::plain("/menu/:hotelId", "CustomerMenuScreen",
                             [](const RouteState& s) {
                                 const QString hotelId = s.parameter("hotelId");
                                 if (DemoMenuLink::matches(hotelId, s.location.query))
                                     return RouteScreen{"DemoCustomerMenuScreen", {{"template", s.queryValue("template")}}};
                                 QVariantMap args{{"hotelId", hotelId}, {"preview", false}};
                                 putQuery(args, s, QStringLiteral("restaurant"));
                                 return RouteScreen{"CustomerMenuScreen", args};
                             })},
         .order = 110},
        {.screen = "CustomerOrderScreen",
         .routes = {R::plain("/order/:hotelId", "CustomerOrderScreen",
                             withParameter("CustomerOrderScreen", "hotelId", "hotelId"))},
         .order = 120},
        {.screen = "CustomerFeedbackScreen",
         .routes = {R::plain("/rate/:hotelId", "CustomerFeedbackScreen",
                             [](const RouteState& s) {
                                 QVariantMap args{{"hotelId", s.parameter("hotelId")}};
                                 putQuery(args, s, QStringLiteral("restaurant"));
                                 return RouteScreen{"CustomerFeedbackScreen", args};
                             })},
         .order = 130},
        {.screen = "CustomerReservationScreen",
         .routes = {R::plain("/reserve/:hotelId", "CustomerReservationScreen",
                             withParameter("CustomerReservationScreen", "hotelId", "hotelId"))},
         .order = 140},
        {.screen = "OrderStatusScreen",
         .routes = {R::plain("/menu/:hotelId/order/:orderId/status", "OrderStatusScreen",
                             [](const RouteState& s) {
                                 return RouteScreen{"OrderStatusScreen",
                                                    {{"hotelId", s.parameter("hotelId")}, {"orderId", s.parameter("orderId")}}};
                             })},
         .order = 150,
         .permissionModule = PermissionModules::tables},
    };
}

// The operator console's pages not built yet; the console's frame is the app's.
QList<ScreenDescriptor> operatorScreens()
{
    const auto page = [](int order, const QString& path, const QString& screen, R::Builder build = {}) {
        return ScreenDescriptor{.screen = screen,
                                .routes = {R::quiet(path, screen, std::move(build))},
                                .shell = Shells::operatorConsole,
                                .order = order};
    };
    return {
        {.routes = {R::redirect("/super-admin/login", AuthRoutes::login())}, .order = 200},
        {.screen = "AdminChatScreen",
         .routes = {R::plain("/super-admin/support/:id", "AdminChatScreen",
                             withParameter("AdminChatScreen", "id", "ticketId"))},
         .order = 220},
        page(40, PlannedRoutes::operatorAnalytics(), "AnalyticsScreen"),
        page(50, PlannedRoutes::operatorErrors(), "ErrorsScreen"),
        page(60, PlannedRoutes::operatorPerformance(), "PerformanceScreen"),
        page(70, PlannedRoutes::operatorUserCosts(), "UserCostsScreen"),
        page(90, PlannedRoutes::operatorNotifications(), "NotificationsAdminScreen"),
        page(100, PlannedRoutes::operatorSupport(), "SupportAdminScreen"),
        page(110, PlannedRoutes::operatorNps(), "NpsScreen"),
        page(120, PlannedRoutes::operatorImageLibrary(), "ImageLibraryScreen"),
    };
}

}

QList<ScreenDescriptor> screens()
{
    return storeScreens() + guestScreens() + operatorScreens();
}

}
