#pragma once
#include "app/remote_config_state.h"
#include "core/config/deployment_settings.h"
#include "core/data/offline_storage_service.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/sync/sync_settings_service.h"
#include "core/services/sync/sync_status_service.h"
#include "core/services/sync/write_retry_queue.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "core/services/demo/demo_data_service.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/hotels/services/hotel_service.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/bill_share_service.h"
#include "features/billing/services/checkout_service.h"
#include "features/khata/services/khata_service.h"
#include "features/khata/services/loyalty_service.h"
#include "features/khata/services/referral_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/services/printing/printing_platform.h"

#include <QObject>
#include <memory>

class AdminModule;
class StaffModule;
class AppColors;
class BillingModule;
class OnboardingModule;
class OrdersModule;
class KitchenModule;
class TablesModule;
class Clock;
class CloudStorage;
class DatabaseEngine;
class DocumentsFolder;
class FilePicker;
class Geolocation;
class HttpClient;
class IdentityService;
class KeyValueStore;
class LocalWebApp;
class PlatformRegistry;
class PrinterProvider;
class ProductsModule;
class PrintingServices;
class QQmlEngine;
class SnackBarHost;
class SystemColorScheme;
class UrlLauncher;

// The composition root: built once at start, it owns every service and outlives every screen.
// A view-model finds it through its QML engine; the static-looking calls of the product
// (OfflineStorageService::preferences(), ...) go to the current one. A test builds its own
// from fakes and makes it current.
class AppContext : public QObject
{
    Q_OBJECT
public:
    // What the context is built from; the clock and the platform services stay the caller's.
    struct Parts
    {
        Clock& clock;
        KeyValueStore& keyValueStore;
        DeploymentSettings deployment;
        // The cloud database client; none until one is set up.
        std::shared_ptr<DatabaseEngine> cloudDatabase = nullptr;
        // The platform's printers; without all three there are no printing services.
        PrintingPlatform printing = {};
        // The folder holding the app's "assets/" folder; empty: data/ beside the program.
        QString assetsRoot = {};
        // The account service; none: nobody can sign in, the demo still runs.
        IdentityService* identity = nullptr;
        // What e-mail sign-in, registration and password reset reach the identity service by.
        HttpClient* http = nullptr;
        // The cloud functions client; none: every function call fails saying so.
        CloudFunctionHelper::Transport cloudFunctions = {};
        // What a session starts and stops per user (push token, notification listener).
        FirebaseAuthNotifier::SessionServices session = {};
        // The link opener, share sheet and print dialog bills are handed on through.
        BillShareService::Platform sharing = {};
        // The desktop's light or dark preference; none: light.
        SystemColorScheme* systemColorScheme = nullptr;
        // The open and save dialogs and the documents folder exports go to; none: no files.
        FilePicker* files = nullptr;
        DocumentsFolder* documents = nullptr;
        // The cloud's object storage as the signed-in user; none: uploads fail saying so.
        CloudStorage* storage = nullptr;
        // The web app on this machine, which web app addresses open in before any browser.
        LocalWebApp* webApp = nullptr;
        // A session of the web app rather than the desktop's: its pages have no Google sign-in.
        bool webSession = false;
        // The device's position for clock events; none: they carry no position.
        Geolocation* geolocation = nullptr;
    };

    explicit AppContext(Parts parts, QObject* parent = nullptr);
    ~AppContext() override;

    // The running program's context: the host's platform services, the system clock and the
    // deployment settings from their files.
    static std::unique_ptr<AppContext> forPlatform(PlatformRegistry& platform);

    // Every service of the context by its type, for providers and view-models to ask for the
    // ones they use.
    const ServiceSet& services() const { return m_services; }

    Clock& clock() const { return m_clock; }
    const DeploymentSettings& deployment() const { return m_deployment; }
    // The values held for the run (remote switches, the payee of payment links), shared with
    // the start-up that fills them.
    const std::shared_ptr<RemoteConfigState>& remoteConfig() const { return m_remoteConfig; }
    ProviderScope& providers() { return m_providers; }
    // The device's store as the host gave it; the settings store opens it.
    KeyValueStore& keyValueStore() const { return m_keyValueStore; }
    OfflineStorageService& offlineStorage() { return m_offlineStorage; }
    // The switch between the cloud and the demo database, and the active store; data
    // services ask both at every operation.
    AppDatabase& database() { return m_database; }
    // Hands the data layer the cloud client once the start has opened it; its refused writes
    // reach the sync status and the error log.
    void useCloudDatabase(std::shared_ptr<DatabaseEngine> cloud);
    ActiveStoreManager& activeStore() { return m_activeStore; }
    // What feature services ask right before they write store data.
    const ModuleMutationGuard& mutationGuard() const { return m_mutationGuard; }
    // How the device stands with the cloud: the network, the sync interval and syncs, and the
    // writes not yet confirmed or refused.
    ConnectivityService& connectivity() { return m_connectivity; }
    SyncSettingsService& syncSettings() { return m_syncSettings; }
    SyncStatusService& syncStatus() { return m_syncStatus; }
    // The error log and handler, health, usage and activity records; the failed writes kept
    // for another try.
    DiagnosticsServices& diagnostics() { return m_diagnostics; }
    ErrorLoggingService& errorLog() { return m_diagnostics.errorLog; }
    ErrorHandler& errorHandler() { return m_diagnostics.errorHandler; }
    WriteRetryQueue& writeRetryQueue() { return m_writeRetryQueue; }
    // Receipts, test pages, kitchen tickets and the printer settings. Throws std::logic_error
    // when the context was built without the platform's printers.
    PrintingServices& printing();
    // The printer settings state, made when first asked for and kept for the life of the
    // context.
    PrinterProvider& printer();
    // The demo session's data: its seed, ledger mirror and feature writes.
    DemoDataService& demoData() { return m_demoData; }
    // The demo's staff and member pairs, which the member and staff writes go through in a demo.
    DemoStaffLinkService& demoStaffLinks() { return m_demoStaffLinks; }
    const CloudFunctionHelper& cloudFunctions() const { return m_cloudFunctions; }
    // The saves of bills with offers or points, and their demo rules.
    const LoyaltyService& loyalty() const { return m_loyalty; }
    // The signed-in user's referral code.
    const ReferralService& referrals() const { return m_referrals; }
    // The credit customers' adds and edits.
    const KhataService& khata() const { return m_khata; }
    // The sign-in state holder of the run, and the user's store list.
    FirebaseAuthNotifier& auth() { return *m_auth; }
    const HotelService& hotels() const { return m_hotels; }

    // Puts the active store and the signed-in user into the provider scope's keys, so what
    // reads them is rebuilt; called after the store choice or the sign-in state changes.
    void syncScopeKeys();
    // The colour tokens; the theme settings holder moves them to the chosen primary colour.
    AppColors& colors() { return *m_colors; }
    // What a theme that follows the system follows; nullptr when the platform has none.
    SystemColorScheme* systemColorScheme() const { return m_systemColorScheme; }
    // The one cart of the application, held here so it outlives every till screen.
    CartNotifier& cart() { return *m_cart; }
    // The till's services: its one checkout, the coupons and the receipt printing.
    BillingModule& billing();
    // A new owner's first steps: the checklist, the privacy consent and export, the survey.
    OnboardingModule& onboarding() { return *m_onboarding; }
    // The catalogue's services: the products CSV, the editor, the image queue and library.
    ProductsModule& products() { return *m_products; }
    // The members: their live lists, invitations and changes.
    AdminModule& admin() { return *m_admin; }
    // The PIN staff records, their sign-in on this device and its session.
    StaffModule& staff() { return *m_staff; }
    // The dining tables and the orders taken at them.
    TablesModule& tables() { return *m_tables; }
    OrdersModule& orders() { return *m_orders; }
    // The kitchen tickets order taking prints.
    KitchenModule& kitchen() { return *m_kitchen; }
    // The shell's snack bar: messages that outlive the page that gave them.
    SnackBarHost& shellSnackBar() { return *m_shellSnackBar; }
    // Hands saved bills to guests: text, PDF, share sheet, print dialog.
    BillShareService& billShare() { return m_billShare; }
    // Where web pages are opened in another program; nullptr when the platform has none.
    UrlLauncher* urlLauncher() const { return m_urlLauncher; }
    // The web app windows of this machine; nullptr without the local cloud.
    LocalWebApp* webApp() const { return m_webApp; }
    bool isWebSession() const { return m_webSession; }

    // The context the facades use. current() throws std::logic_error when there is none.
    static AppContext& current();
    static bool hasCurrent();
    // Pass nullptr to clear. A context that is destroyed stops being current.
    static void setCurrent(AppContext* context);

    // Makes the context reachable from everything the engine creates.
    void attachTo(QQmlEngine& engine);
    // The context of the engine that created `qmlObject` (or of `engine`); nullptr when none.
    static AppContext* of(const QObject* qmlObject);
    static AppContext* of(const QQmlEngine* engine);

private:
    // Puts every service into the set and hands the set to the provider scope.
    void provideServices();
    void followCloudEvents(const Database& cloud);

    Clock& m_clock;
    KeyValueStore& m_keyValueStore;
    DeploymentSettings m_deployment;
    std::shared_ptr<RemoteConfigState> m_remoteConfig;
    AppDatabase m_database;
    ActiveStoreManager m_activeStore;
    DemoDataService m_demoData;
    DemoStaffLinkService m_demoStaffLinks;
    ProviderScope m_providers;
    OfflineStorageService m_offlineStorage;
    ConnectivityService m_connectivity;
    SyncSettingsService m_syncSettings;
    SyncStatusService m_syncStatus;
    DiagnosticsServices m_diagnostics;
    WriteRetryQueue m_writeRetryQueue;
    ModuleMutationGuard m_mutationGuard;
    std::unique_ptr<PrintingServices> m_printing;
    // Released before the scope it lives in.
    ProviderHandle<PrinterProvider> m_printer;
    CloudFunctionHelper m_cloudFunctions;
    LoyaltyService m_loyalty;
    ReferralService m_referrals;
    KhataService m_khata;
    HotelService m_hotels;
    std::unique_ptr<FirebaseAuthNotifier> m_auth;
    std::unique_ptr<AppColors> m_colors;
    SystemColorScheme* m_systemColorScheme;
    ProviderHandle<CartNotifier> m_cart;
    BillShareService m_billShare;
    UrlLauncher* m_urlLauncher;
    LocalWebApp* m_webApp;
    bool m_webSession;
    FilePicker* m_files;
    DocumentsFolder* m_documents;
    std::unique_ptr<BillingModule> m_billing;
    std::unique_ptr<OnboardingModule> m_onboarding;
    std::unique_ptr<ProductsModule> m_products;
    std::unique_ptr<StaffModule> m_staff;
    std::unique_ptr<AdminModule> m_admin;
    std::unique_ptr<TablesModule> m_tables;
    std::unique_ptr<OrdersModule> m_orders;
    std::unique_ptr<KitchenModule> m_kitchen;
    std::unique_ptr<SnackBarHost> m_shellSnackBar;
    // Last, so it goes first: nothing reaches a service through it while the others go.
    ServiceSet m_services;
};
