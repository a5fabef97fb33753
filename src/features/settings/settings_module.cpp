/*
 * Lists the settings pages as descriptors that tie paths to QML screens, a shell, a permission
 * module and a breadcrumb. The fixed paths for network, theme and attendance stand ahead of the
 * "/settings/:tab" pattern, which would match them as well. The bare "/settings" path has no
 * screen and redirects to the general tab.
 */
#include "features/settings/settings_module.h"

#include "core/routing/route_builders.h"
#include "domain/permissions/permission_modules.h"
#include "features/settings/settings_routes.h"

using R = RouteEntry;

QList<ScreenDescriptor> SettingsModule::screens() const
{
    // Designated initialisers have to follow the members' declaration order, and members left out
    // keep their defaults, as the redirect at the end does with its screen, shell and permission
    // module.
    return {
        {.screen = "StoreNetworkScreen",
         .module = SettingsRoutes::module,
         .routes = {R::quiet(SettingsRoutes::network(), "StoreNetworkScreen")},
         .shell = Shells::store,
         .order = 155,
         .permissionModule = PermissionModules::settings,
         .crumb = Crumb{"Store Network"}},
        // A page of its own, routed before the workspace's "/settings/:tab".
        {.screen = "ThemeSettingsScreen",
         .module = SettingsRoutes::module,
         .routes = {R::quiet(SettingsRoutes::theme(), "ThemeSettingsScreen")},
         .shell = Shells::store,
         .order = 156,
         .permissionModule = PermissionModules::settings,
         .crumb = Crumb{"Theme Settings"}},
        {.screen = "SettingsWebScreen",
         .module = SettingsRoutes::module,
         .routes = {R::quiet(SettingsRoutes::attendance(), "SettingsWebScreen",
                             RouteBuilders::with("SettingsWebScreen", {{"tab", "attendance"}})),
                    R::quiet(SettingsRoutes::tab(), "SettingsWebScreen",
                             [](const RouteState& s) {
                                 // "/settings/billing" gives the tab "billing"; an empty parameter
                                 // becomes "general", so the screen is handed a tab name either
                                 // way.
                                 const QString tab = s.parameter("tab");
                                 return RouteScreen{"SettingsWebScreen",
                                                    {{"tab", tab.isEmpty() ? QStringLiteral("general") : tab}}};
                             })},
         .shell = Shells::store,
         .order = 157,
         .permissionModule = PermissionModules::settings},
        {.routes = {R::redirect(SettingsRoutes::settings(), SettingsRoutes::general())},
         .order = 190,
         .panel = PanelLink{PanelLink::settings},
         .crumb = Crumb{"Settings"}},
    };
}
