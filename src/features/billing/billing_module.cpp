/*
 * Builds the till's services out of the core service set, adds them to that set for others to use,
 * and describes the feature's four screens. Control enters through provide(), which constructs the
 * private Services struct in one go and then registers its members. The core services must be in
 * the set by then, because the constructor asks for them while it runs. The screen descriptors are
 * independent of all this.
 */
#include "features/billing/billing_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/platform/clipboard.h"
#include "core/platform/documents_folder.h"
#include "core/platform/file_picker.h"
#include "core/services/cloud_function_helper.h"
#include "core/platform/print_dialog.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"
#include "core/providers/provider_scope.h"
#include "core/routing/route_builders.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "core/services/export/data_export_service.h"
#include "core/services/printing/printing_services.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/billing/billing_routes.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/bill_csv_service.h"
#include "features/billing/services/bill_share_service.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/services/checkout_service.h"
#include "features/billing/services/coupon_service.h"
#include "features/billing/services/gst_service.h"
#include "features/billing/services/offline_bill_book.h"
#include "features/billing/services/payment_link_service.h"
#include "core/config/deployment_settings.h"
#include "core/config/remote_config_state.h"
#include "features/billing/services/till_receipts.h"
#include "features/khata/providers/ledger_reloads.h"
#include "features/khata/services/loyalty_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/products/services/sale_stock.h"
#include "features/notifications/services/notification_firestore_service.h"

using R = RouteEntry;

// Members are constructed in the order they are declared below, whatever the order of the
// initialiser list. The cart must stay declared before the checkout, whose constructor is given
// *cart. Destruction runs the other way round, so the checkout goes before the cart handle.
struct BillingModule::Services
{
    // Services the till needs are taken with get; those that may be absent, such as the file
    // picker, share sheet and print dialog, are taken with find and passed on as pointers that can
    // be null. The two callbacks keep references to the ProviderScope and the DiagnosticsServices,
    // so both must outlive this struct. After a sale the first callback reloads the ledger for
    // that bill; the second records activity in the metrics.
    explicit Services(const ServiceSet& set)
        : cart(set.get<ProviderScope>().watch<CartNotifier>()),
          coupons(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(), &set.get<const ModuleMutationGuard>(),
                  &set.get<const CloudFunctionHelper>()),
          checkout({&set.get<const ModuleMutationGuard>(), &set.get<Clock>(), billBookOf(set),
                    std::make_shared<LowStockNotifier>(set.get<const NotificationFirestoreService>()),
                    [&providers = set.get<ProviderScope>()](const BillModel& bill) { reloadLedgerAfterSale(providers, bill); },
                    &set.get<const SaleStock>()},
                   *cart),
          billingService({&set.get<const ModuleMutationGuard>(), &set.get<Clock>(), billBookOf(set),
                          [&diagnostics = set.get<DiagnosticsServices>()] { diagnostics.metrics.trackActivity(); },
                          &set.get<OfflineStorageService>(), &set.get<AppDatabase>(), &set.get<ActiveStoreManager>(),
                          &set.get<const CloudFunctionHelper>()}),
          billCsv(set.find<FilePicker>()),
          gst(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>()),
          receipts(printHelperOf(set)),
          share({set.find<UrlLauncher>(), set.find<ShareSheet>(), set.find<PrintDialog>(), set.find<Clipboard>()}),
          paymentLinks(set.get<AppDatabase>(), set.get<const CloudFunctionHelper>(), set.get<RemoteConfigState>(),
                       set.get<const DeploymentSettings>(),
                       {set.find<UrlLauncher>(), set.find<ShareSheet>(), set.find<Clipboard>()})
    {
        // Without a documents folder dataExport stays null, which is why provide() tests it before
        // adding it.
        if (const DocumentsFolder* documents = set.find<DocumentsFolder>())
            dataExport = std::make_unique<DataExportService>(set.get<OfflineStorageService>(), *documents, set.get<Clock>());
    }

    // Makes a new book at each call: the checkout and the billing service hold separate objects
    // that work on the same offline storage, active store and loyalty service.
    static std::shared_ptr<BillBook> billBookOf(const ServiceSet& set)
    {
        return std::make_shared<OfflineBillBook>(set.get<OfflineStorageService>(), set.get<ActiveStoreManager>(),
                                                 set.get<const LoyaltyService>());
    }
    // Gives null when there are no printing services. The helper belongs to PrintingServices, so
    // that object must outlive the receipts that use this pointer.
    static PrintHelper* printHelperOf(const ServiceSet& set)
    {
        PrintingServices* printing = set.find<PrintingServices>();
        return printing ? &printing->printHelper() : nullptr;
    }

    // The one cart of the application, held here so it outlives every till screen; every
    // surface of the till and every screen built afresh shares one checkout, one coupon
    // service and one receipt printing.
    ProviderHandle<CartNotifier> cart;
    CouponService coupons;
    CheckoutService checkout;
    // Bills orders, once each, and imports past sales.
    BillingService billingService;
    // Reads the past sales of a CSV file.
    BillCsvService billCsv;
    GstService gst;
    // The bills export of the history; none without a documents folder.
    std::unique_ptr<DataExportService> dataExport;
    // Built on the helper from printHelperOf(), which may be null.
    TillReceipts receipts;
    // Hands saved bills to guests: text, PDF, share sheet, print dialog.
    BillShareService share;
    // Payment links and the requests that carry them, which the ledger asks through PaymentRequests.
    PaymentLinkService paymentLinks;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Services
// struct to delete it, and the header only declares it.
BillingModule::BillingModule() = default;
BillingModule::~BillingModule() = default;

void BillingModule::provide(ServiceSet& services)
{
    // Everything is built before the first add, so the constructor sees only what was in the set
    // beforehand. Call this once: a second call would replace the struct and destroy the services
    // registered the first time.
    m_services = std::make_unique<Services>(services);
    services.add(*m_services->cart);
    // Passed through std::as_const, like the CSV, GST and receipt services below, so it is
    // registered as const; the cart, checkout, billing and share services are added as modifiable
    // objects.
    services.add(std::as_const(m_services->coupons));
    services.add(m_services->checkout);
    services.add(m_services->billingService);
    services.add(std::as_const(m_services->billCsv));
    services.add(std::as_const(m_services->gst));
    if (m_services->dataExport)
        services.add(*m_services->dataExport);
    services.add(std::as_const(m_services->receipts));
    services.add(m_services->share);
    // Registered under the PaymentRequests interface, so the ledger can ask for payment links
    // without knowing this feature's class.
    services.add<const PaymentRequests>(m_services->paymentLinks);
}

// Uses only constants and static paths, never m_services, so it gives the same list before and
// after provide().
QList<ScreenDescriptor> BillingModule::screens() const
{
    // The till and the bill history have a panel and a navigation entry and name no permission
    // module. The GST report and an order's bill are the reverse: each names its permission module
    // and has neither panel nor navigation entry.
    return {
        {.screen = "BillingScreen",
         .module = BillingRoutes::module,
         .routes = {R::quiet(BillingRoutes::billing(), "BillingScreen")},
         .shell = Shells::store,
         .order = 10,
         .panel = PanelLink{PanelLink::till, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "point_of_sale", "Walk-in", 0},
         .ownTitleBar = true},
        {.screen = "BillsHistoryScreen",
         .module = BillingRoutes::module,
         .routes = {R::quiet(BillingRoutes::bills(), "BillsHistoryScreen")},
         .shell = Shells::store,
         .order = 50,
         .panel = PanelLink{PanelLink::bills, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "receipt", "Bills", 3},
         .ownTitleBar = true},
        {.screen = "GstExportScreen",
         .module = BillingRoutes::module,
         .routes = {R::quiet(BillingRoutes::gstExport(), "GstExportScreen",
                             RouteBuilders::with("GstExportScreen", {{"embedded", false}}))},
         .shell = Shells::store,
         .order = 300,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"GST Report", Crumb::Match::Below}},
        {.screen = "OrderBillingScreen",
         .module = BillingRoutes::module,
         .routes = {R::plain(BillingRoutes::orderBill(), "OrderBillingScreen",
                             [](const RouteState& s) {
                                 // The ":id" part of the path becomes the screen's orderId, so
                                 // "/orders/42/bill" opens it with "42".
                                 return RouteScreen{"OrderBillingScreen", {{"orderId", s.parameter("id")}}};
                             })},
         .shell = Shells::store,
         .order = 420,
         .permissionModule = PermissionModules::billing},
    };
}
