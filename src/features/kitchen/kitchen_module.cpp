#include "features/kitchen/kitchen_module.h"

KitchenModule::KitchenModule(CoreServices services) : m_tickets(services.printing, services.clock) {}

QList<ScreenDescriptor> KitchenModule::screens()
{
    return {
        {.screen = "KitchenDisplayScreen",
         .component = "qrc:/qt/qml/features/kitchen/screens/KitchenDisplayScreen.qml",
         .routes = {RouteEntry::quiet("/kitchen", "KitchenDisplayScreen")},
         .shell = Shells::store,
         .order = 100,
         .panel = PanelLink{7, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "kitchen", "Kitchen", 5},
         .crumb = Crumb{"Kitchen"}},
    };
}
