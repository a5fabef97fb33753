#include "features/menu/menu_module.h"

#include "core/routing/route_builders.h"

QList<ScreenDescriptor> MenuModule::screens()
{
    return {
        {.screen = "QrMenuScreen",
         .component = "qrc:/qt/qml/features/menu/screens/QrMenuScreen.qml",
         .routes = {RouteEntry::quiet("/qr-menu", "QrMenuScreen")},
         .shell = Shells::store,
         .order = 60,
         .nav = NavEntry{NavEntry::Group::Till, "qr_code_2", "QR Menu", 1},
         .crumb = Crumb{"QR Menu", Crumb::Match::Below}},
    };
}
