#include "app/planned_screens.h"

#include "core/routing/planned_routes.h"
#include "core/routing/route_builders.h"
#include "features/auth/auth_routes.h"

namespace PlannedScreens {
namespace {

using namespace RouteBuilders;
using R = RouteEntry;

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
        page(90, PlannedRoutes::operatorNotifications(), "NotificationsAdminScreen"),
        page(100, PlannedRoutes::operatorSupport(), "SupportAdminScreen"),
    };
}

}

QList<ScreenDescriptor> screens()
{
    return operatorScreens();
}

}
