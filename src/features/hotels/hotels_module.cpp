#include "features/hotels/hotels_module.h"

HotelsModule::HotelsModule(CoreServices services)
    : m_hotels(services.database, services.activeStore, services.identity, services.functions, services.clock)
{
}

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
