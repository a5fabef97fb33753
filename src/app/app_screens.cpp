/*
 * Describes the application's own pages as data, each entry tying a QML component to the route it
 * serves: a plain path for the loading page, a shell route for each of the two shells.
 */
#include "app/app_screens.h"

namespace AppScreens {

QList<ScreenDescriptor> screens()
{
    return {
        {.screen = "LoadingGuard",
         .component = "qrc:/qt/qml/app/LoadingGuard.qml",
         .routes = {RouteEntry::plain("/loading", "LoadingGuard")},
         .order = 10},
        {.screen = Shells::store,
         .component = "qrc:/qt/qml/app/shell/AppShell.qml",
         .routes = {RouteEntry::shell(Shells::store, {})},
         .order = 80},
        {.screen = Shells::operatorConsole,
         .component = "qrc:/qt/qml/app/shell/AdminShellScreen.qml",
         .routes = {RouteEntry::shell(Shells::operatorConsole, {})},
         .order = 210},
    };
}

}
