#include "features/billing/billing_module.h"

#include "core/providers/provider_scope.h"
#include "core/routing/route_builders.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/offline_bill_book.h"

using R = RouteEntry;

namespace {

std::shared_ptr<BillBook> billBookOf(const BillingModule::CoreServices& services)
{
    return std::make_shared<OfflineBillBook>(services.storage, services.activeStore, services.loyalty);
}

}  // namespace

BillingModule::BillingModule(CoreServices services)
    : m_cart(services.providers.watch<CartNotifier>()),
      m_coupons(services.database, services.activeStore, services.clock, &services.guard),
      m_checkout({&services.guard, &services.clock, billBookOf(services),
                  std::make_shared<LowStockNotifier>(services.database), std::move(services.reloadAfterSale)},
                 *m_cart),
      m_billingService({&services.guard, &services.clock, billBookOf(services), std::move(services.trackActivity)}),
      m_gst(services.database, services.activeStore, services.clock),
      m_receipts(services.printHelper),
      m_share(services.sharing)
{
    if (services.documents)
        m_dataExport = std::make_unique<DataExportService>(services.storage, *services.documents, services.clock);
}

BillingModule::~BillingModule() = default;

CartNotifier& BillingModule::cart()
{
    return *m_cart;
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
        {.screen = "GstExportScreen",
         .component = "qrc:/qt/qml/features/billing/screens/GstExportScreen.qml",
         .routes = {R::quiet("/gst-export", "GstExportScreen",
                             RouteBuilders::with("GstExportScreen", {{"embedded", false}}))},
         .shell = Shells::store,
         .order = 300,
         .permissionModule = "/reports",
         .crumb = Crumb{"GST Report", Crumb::Match::Below}},
        {.screen = "OrderBillingScreen",
         .component = "qrc:/qt/qml/features/billing/screens/OrderBillingScreen.qml",
         .routes = {R::plain("/orders/:id/bill", "OrderBillingScreen",
                             [](const RouteState& s) {
                                 return RouteScreen{"OrderBillingScreen", {{"orderId", s.parameter("id")}}};
                             })},
         .shell = Shells::store,
         .order = 420,
         .permissionModule = "/billing"},
    };
}
