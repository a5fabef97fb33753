#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class ActiveStoreManager;
class AppColors;
class AppDatabase;
class Clock;
class CloudFunctionHelper;
class ConnectivityService;
class Database;
class FeatureModule;
class DatabaseEngine;
class DemoDataService;
class DocumentsFolder;
class ErrorHandler;
class ErrorLoggingService;
class FilePicker;
class FirebaseAuthNotifier;
class KeyValueStore;
class LocalWebApp;
class OfflineStorageService;
class PlatformRegistry;
class PrinterProvider;
class PrinterStorage;
class PrintingServices;
class ProviderScope;
class QQmlEngine;
class ServiceSet;
class SnackBarHost;
class ShellOverlay;
class SyncSettingsService;
class SyncStatusService;
class SystemColorScheme;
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
    // The sign-in state holder of the run.
    FirebaseAuthNotifier& auth() { return *m_auth; }

    // Puts the active store and the signed-in user into the provider scope's keys, so what
    // reads them is rebuilt; called after the store choice or the sign-in state changes.
    void syncScopeKeys();
    // The colour tokens; the theme settings holder moves them to the chosen primary colour.
    AppColors& colors() { return *m_colors; }
    // What a theme that follows the system follows; nullptr when the platform has none.
    SystemColorScheme* systemColorScheme() const { return m_systemColorScheme; }
    // The shell's snack bar: messages that outlive the page that gave them.
    SnackBarHost& shellSnackBar() { return *m_shellSnackBar; }
    ShellOverlay& shellOverlay() { return *m_shellOverlay; }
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
    // Puts the core services into the set, has every feature module provide its own after
    // them and hands the set to the provider scope.
    void provideServices(const Parts& parts);
    void followCloudEvents(const Database& cloud);

    // Each service is made in this order and goes in the reverse one.
    Clock& m_clock;
    KeyValueStore& m_keyValueStore;
    std::unique_ptr<DeploymentSettings> m_deployment;
    std::function<DeploymentSettings()> m_deploymentOnceOpened;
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
    std::unique_ptr<PrinterStorage> m_printerStorage;
    std::unique_ptr<PrintingServices> m_printing;
    std::unique_ptr<CloudFunctionHelper> m_cloudFunctions;
    std::unique_ptr<FirebaseAuthNotifier> m_auth;
    std::unique_ptr<AppColors> m_colors;
    SystemColorScheme* m_systemColorScheme;
    UrlLauncher* m_urlLauncher;
    LocalWebApp* m_webApp;
    bool m_webSession;
    FilePicker* m_files;
    DocumentsFolder* m_documents;
    std::unique_ptr<SnackBarHost> m_shellSnackBar;
    std::unique_ptr<ShellOverlay> m_shellOverlay;
    // Each feature's module and the services it owns, in the order they were provided; they go
    // in the reverse one.
    std::vector<std::unique_ptr<FeatureModule>> m_features;
    // Last, so it goes first: nothing reaches a service through it while the others go.
    std::unique_ptr<ServiceSet> m_services;
};
