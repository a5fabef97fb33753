#include "features/billing/billing_module.h"

#include "features/billing/services/offline_bill_book.h"

using R = RouteEntry;

BillingModule::BillingModule(CoreServices services)
    : m_coupons(services.database, services.activeStore, services.clock, &services.guard),
      m_checkout({&services.guard, &services.clock,
                  std::make_shared<OfflineBillBook>(services.storage, services.activeStore, services.loyalty),
                  std::make_shared<LowStockNotifier>(services.database), std::move(services.reloadAfterSale)},
                 services.cart),
      m_receipts(services.printHelper)
{
}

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
