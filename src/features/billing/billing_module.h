#pragma once
#include "core/modules/screen_descriptor.h"
#include "core/providers/provider_base.h"
#include "features/billing/services/bill_share_service.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/services/checkout_service.h"
#include "features/billing/services/coupon_service.h"
#include "features/billing/services/gst_service.h"
#include "core/services/export/data_export_service.h"
#include "features/billing/services/till_receipts.h"

#include <functional>
#include <memory>

class ActiveStoreManager;
class AppDatabase;
class CartNotifier;
class Clock;
class LoyaltyService;
class ModuleMutationGuard;
class OfflineStorageService;
class PrintHelper;
class ProviderScope;

// The till feature: the walk-in till, the bills and an order's bill. It owns the till's
// services, built once from the core services it is given, so every surface of the till and
// every screen built afresh shares one checkout, one coupon service and one receipt printing.
class BillingModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        Clock& clock;
        const ModuleMutationGuard& guard;
        OfflineStorageService& storage;
        // Bills with an offer or redeemed points are saved through its reward-bill call.
        const LoyaltyService& loyalty;
        // Where the one cart of the application is kept.
        ProviderScope& providers;
        // None without the platform's printers.
        PrintHelper* printHelper = nullptr;
        // What lists a sale's records are read again in.
        std::function<void(const BillModel& bill)> reloadAfterSale = {};
        // Stamps the signed-in user's activity after an order's bill; not waited for.
        std::function<void()> trackActivity = {};
        // Where bill exports are written; none: no exports.
        const DocumentsFolder* documents = nullptr;
        // The link opener, share sheet and print dialog saved bills are handed to guests through.
        BillShareService::Platform sharing = {};
    };

    explicit BillingModule(CoreServices services);
    ~BillingModule();

    static QList<ScreenDescriptor> screens();

    // The one cart of the application, held here so it outlives every till screen.
    CartNotifier& cart();
    const CouponService& coupons() const { return m_coupons; }
    CheckoutService& checkout() { return m_checkout; }
    // Bills orders, once each.
    BillingService& billingService() { return m_billingService; }
    const GstService& gst() const { return m_gst; }
    // The bills export of the history; nullptr without a documents folder.
    DataExportService* dataExport() { return m_dataExport.get(); }
    const TillReceipts& receipts() const { return m_receipts; }
    // Hands saved bills to guests: text, PDF, share sheet, print dialog.
    BillShareService& share() { return m_share; }

private:
    ProviderHandle<CartNotifier> m_cart;
    CouponService m_coupons;
    CheckoutService m_checkout;
    BillingService m_billingService;
    GstService m_gst;
    std::unique_ptr<DataExportService> m_dataExport;
    TillReceipts m_receipts;
    BillShareService m_share;
};
