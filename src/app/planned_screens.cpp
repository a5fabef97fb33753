#include "app/planned_screens.h"

#include "features/auth/auth_routes.h"

namespace PlannedScreens {
namespace {

using R = RouteEntry;

// The console's old sign-in address, which leads to the sign-in page.
QList<ScreenDescriptor> operatorScreens()
{
    return {
        {.routes = {R::redirect("/super-admin/login", AuthRoutes::login())}, .order = 200},
    };
}

}

QList<ScreenDescriptor> screens()
{
    return operatorScreens();
}

}
