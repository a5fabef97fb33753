#include "features/settings/settings_module.h"

#include "core/routing/route_builders.h"

using R = RouteEntry;

QList<ScreenDescriptor> SettingsModule::screens() const
{
    return {
        {.screen = "StoreNetworkScreen",
         .component = "qrc:/qt/qml/features/settings/screens/StoreNetworkScreen.qml",
         .routes = {R::quiet("/settings/network", "StoreNetworkScreen")},
         .shell = Shells::store,
         .order = 155,
         .permissionModule = QStringLiteral("/settings"),
         .crumb = Crumb{"Store Network"}},
        {.screen = "SettingsWebScreen",
         .routes = {R::quiet("/settings/attendance", "SettingsWebScreen",
                             RouteBuilders::with("SettingsWebScreen", {{"tab", "attendance"}})),
                    R::quiet("/settings/:tab", "SettingsWebScreen",
                             [](const RouteState& s) {
                                 const QString tab = s.parameter("tab");
                                 return RouteScreen{"SettingsWebScreen",
                                                    {{"tab", tab.isEmpty() ? QStringLiteral("general") : tab}}};
                             })},
         .order = 160},
        {.routes = {R::redirect("/settings", QStringLiteral("/settings/general"))},
         .order = 190,
         .panel = PanelLink{PanelLink::settings},
         .crumb = Crumb{"Settings"}},
    };
}
