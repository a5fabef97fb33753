#include "features/hotels/hotels_module.h"

QList<ScreenDescriptor> HotelsModule::screens()
{
    return {
        {.screen = "HotelSelectorScreen",
         .component = "qrc:/qt/qml/features/hotels/screens/HotelSelectorScreen.qml",
         .routes = {RouteEntry::plain("/hotels", "HotelSelectorScreen",
                                      [](const RouteState& s) {
                                          return RouteScreen{"HotelSelectorScreen",
                                                             {{"autoOpen", s.queryValue("auto") == QStringLiteral("1")}}};
                                      })},
         .order = 70},
    };
}
