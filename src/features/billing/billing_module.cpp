#include "features/billing/billing_module.h"

using R = RouteEntry;

QList<ScreenDescriptor> BillingModule::screens()
{
    return {
        {.screen = "BillingScreen",
         .component = "qrc:/qt/qml/features/billing/screens/BillingScreen.qml",
         .routes = {R::quiet("/billing", "BillingScreen")},
         .shell = Shells::store,
         .order = 10,
         .panel = PanelLink{0, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "point_of_sale", "Walk-in", 0},
         .ownTitleBar = true},
        {.screen = "BillsHistoryScreen",
         .routes = {R::quiet("/bills", "BillsHistoryScreen")},
         .shell = Shells::store,
         .order = 50,
         .panel = PanelLink{4, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "receipt", "Bills", 3},
         .ownTitleBar = true},
        {.screen = "OrderBillingScreen",
         .routes = {R::plain("/orders/:id/bill", "OrderBillingScreen",
                             [](const RouteState& s) {
                                 return RouteScreen{"OrderBillingScreen", {{"orderId", s.parameter("id")}}};
                             })},
         .shell = Shells::store,
         .order = 420,
         .permissionModule = "/billing"},
    };
}
