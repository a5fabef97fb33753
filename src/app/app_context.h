#pragma once
#include <QObject>
#include <memory>

class ActiveStoreManager;
class AdminModule;
class AppColors;
class AppDatabase;
class BillingModule;
class Clock;
class CloudFunctionHelper;
class ConnectivityService;
class Database;
class DatabaseEngine;
class DemoDataService;
class DocumentsFolder;
class ErrorHandler;
class ErrorLoggingService;
class FilePicker;
class FirebaseAuthNotifier;
class HotelsModule;
class KeyValueStore;
class KhataModule;
class KitchenModule;
class LocalWebApp;
class OfflineStorageService;
class OnboardingModule;
class OrdersModule;
class PermissionsModule;
class PlatformRegistry;
class PrinterProvider;
class PrinterStorage;
class PrintingServices;
class ProductsModule;
class ProviderScope;
class QQmlEngine;
class ServiceSet;
class SnackBarHost;
class StaffModule;
class SyncSettingsService;
class SyncStatusService;
class SystemColorScheme;
class TablesModule;
class UrlLauncher;
class WriteRetryQueue;
struct DeploymentSettings;
struct DiagnosticsServices;
struct RemoteConfigState;
template <typename P>
class ProviderHandle;

// The composition root: built once at start, it owns every service and outlives every screen.
// A view-model finds it through its QML engine; the static-looking calls of the product
// (OfflineStorageService::preferences(), ...) go to the current one. A test builds its own
// from fakes and makes it current.
// The services are only declared here, so a file includes the headers of the services it uses
// and a change to one service does not rebuild every file that reaches the context.
class AppContext : public QObject
{
    Q_OBJECT
public:
    // What the context is built from (app/app_context_parts.h).
    struct Parts;

    explicit AppContext(Parts parts, QObject* parent = nullptr);
    ~AppContext() override;

    // The running program's context: the host's platform services, the system clock and the
    // deployment settings from their files.
    static std::unique_ptr<AppContext> forPlatform(PlatformRegistry& platform);

    // Every service of the context by its type, for providers and view-models to ask for the
    // ones they use.
    const ServiceSet& services() const { return *m_services; }

    Clock& clock() const { return m_clock; }
    const DeploymentSettings& deployment() const { return *m_deployment; }
    // The values held for the run (remote switches, the payee of payment links), shared with
    // the start-up that fills them.
    const std::shared_ptr<RemoteConfigState>& remoteConfig() const { return m_remoteConfig; }
    ProviderScope& providers() { return *m_providers; }
    // The device's store as the host gave it; the settings store opens it.
    KeyValueStore& keyValueStore() const { return m_keyValueStore; }
    OfflineStorageService& offlineStorage() { return *m_offlineStorage; }
    // The switch between the cloud and the demo database, and the active store; data
    // services ask both at every operation.
    AppDatabase& database() { return *m_database; }
    // Hands the data layer the cloud client once the start has opened it; its refused writes
    // reach the sync status and the error log.
    void useCloudDatabase(std::shared_ptr<DatabaseEngine> cloud);
    ActiveStoreManager& activeStore() { return *m_activeStore; }
    // The members' rights, with the check feature services ask right before they write store
    // data.
    PermissionsModule& permissions() { return *m_permissions; }
    // How the device stands with the cloud: the network, the sync interval and syncs, and the
    // writes not yet confirmed or refused.
    ConnectivityService& connectivity() { return *m_connectivity; }
    SyncSettingsService& syncSettings() { return *m_syncSettings; }
    SyncStatusService& syncStatus() { return *m_syncStatus; }
    // The error log and handler, health, usage and activity records; the failed writes kept
    // for another try.
    DiagnosticsServices& diagnostics() { return *m_diagnostics; }
    ErrorLoggingService& errorLog();
    ErrorHandler& errorHandler();
    WriteRetryQueue& writeRetryQueue() { return *m_writeRetryQueue; }
    // Receipts, test pages and kitchen tickets; nullptr when the context was built without the
    // platform's printers.
    PrintingServices* printing() const { return m_printing.get(); }
    // The device's printer settings, kept with or without printers.
    PrinterStorage& printerStorage() { return *m_printerStorage; }
    // The printer settings state, made when first asked for and kept for the life of the
    // context.
    PrinterProvider& printer();
    // The demo session's data: its seed, ledger mirror and feature writes.
    DemoDataService& demoData() { return *m_demoData; }
    const CloudFunctionHelper& cloudFunctions() const { return *m_cloudFunctions; }
    // The credit ledger's services: the credit customers, the loyalty saves of bills with
    // offers or points, the collections against credit bills.
    KhataModule& khata() { return *m_khata; }
    // The user's store list.
    HotelsModule& hotels() { return *m_hotels; }
    // The sign-in state holder of the run.
    FirebaseAuthNotifier& auth() { return *m_auth; }

    // Puts the active store and the signed-in user into the provider scope's keys, so what
    // reads them is rebuilt; called after the store choice or the sign-in state changes.
    void syncScopeKeys();
    // The colour tokens; the theme settings holder moves them to the chosen primary colour.
    AppColors& colors() { return *m_colors; }
    // What a theme that follows the system follows; nullptr when the platform has none.
    SystemColorScheme* systemColorScheme() const { return m_systemColorScheme; }
    // The till's services: its one cart and checkout, the coupons and the receipt printing.
    BillingModule& billing() { return *m_billing; }
    // A new owner's first steps: the checklist, the privacy consent and export, the survey.
    OnboardingModule& onboarding() { return *m_onboarding; }
    // The catalogue's services: the products CSV, the editor, the image queue and library.
    ProductsModule& products() { return *m_products; }
    // The members: their live lists, invitations and changes.
    AdminModule& admin() { return *m_admin; }
    // The PIN staff records, their sign-in on this device and its session, the demo's staff and
    // member pairs.
    StaffModule& staff() { return *m_staff; }
    // The dining tables and the orders taken at them.
    TablesModule& tables() { return *m_tables; }
    OrdersModule& orders() { return *m_orders; }
    // The kitchen tickets order taking prints.
    KitchenModule& kitchen() { return *m_kitchen; }
    // The shell's snack bar: messages that outlive the page that gave them.
    SnackBarHost& shellSnackBar() { return *m_shellSnackBar; }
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

    // Each service is made in this order and goes in the reverse one.
    Clock& m_clock;
    KeyValueStore& m_keyValueStore;
    std::unique_ptr<DeploymentSettings> m_deployment;
    std::shared_ptr<RemoteConfigState> m_remoteConfig;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<ActiveStoreManager> m_activeStore;
    std::unique_ptr<DemoDataService> m_demoData;
    std::unique_ptr<ProviderScope> m_providers;
    std::unique_ptr<OfflineStorageService> m_offlineStorage;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<SyncSettingsService> m_syncSettings;
    std::unique_ptr<SyncStatusService> m_syncStatus;
    std::unique_ptr<DiagnosticsServices> m_diagnostics;
    std::unique_ptr<WriteRetryQueue> m_writeRetryQueue;
    std::unique_ptr<PermissionsModule> m_permissions;
    std::unique_ptr<PrinterStorage> m_printerStorage;
    std::unique_ptr<PrintingServices> m_printing;
    // Released before the scope it lives in.
    std::unique_ptr<ProviderHandle<PrinterProvider>> m_printer;
    std::unique_ptr<CloudFunctionHelper> m_cloudFunctions;
    std::unique_ptr<KhataModule> m_khata;
    std::unique_ptr<HotelsModule> m_hotels;
    std::unique_ptr<FirebaseAuthNotifier> m_auth;
    std::unique_ptr<AppColors> m_colors;
    SystemColorScheme* m_systemColorScheme;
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
    std::unique_ptr<ServiceSet> m_services;
};
