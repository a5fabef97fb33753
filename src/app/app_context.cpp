/*
 * Builds the program's long-lived services from the parts it is given, joins them through
 * references and callbacks, and offers them in one service set to features, providers and QML
 * engines. Construction runs from the stores up to the sign-in, then fills the service set, then
 * gives the provider scope its keys and services. A cloud database may come with the parts or be
 * handed over later. One context can be made the current one, and an engine can carry its own, so
 * several contexts can live side by side.
 */
#include "app/app_context.h"
#include "core/platform/desktop_notifications.h"
#include "app/feature_modules.h"
#include "core/modules/screen_catalog.h"

#include "app/app_context_parts.h"
#include "app/feature_modules.h"
#include "core/config/remote_config_state.h"
#include "core/config/deployment_settings.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/demo/demo_data_service.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "core/services/sync/sync_settings_service.h"
#include "core/services/sync/sync_status_service.h"
#include "core/services/sync/write_retry_queue.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/permissions/services/module_mutation_guard.h"

#include "core/data/db/database_sync_events.h"
#include "core/design/app_colors.h"
#include "core/platform/camera.h"
#include "core/platform/clipboard.h"
#include "core/platform/cloud_network.h"
#include "core/platform/cloud_storage.h"
#include "core/platform/documents_folder.h"
#include "core/platform/file_picker.h"
#include "core/platform/geolocation.h"
#include "core/platform/http_client.h"
#include "core/platform/identity_service.h"
#include "core/platform/key_value_store.h"
#include "core/platform/local_web_app.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/platform/print_dialog.h"
#include "core/platform/share_sheet.h"
#include "core/platform/url_launcher.h"
#include "core/platform/sunmi_printing.h"
#include "core/platform/system_color_scheme.h"
#include "core/platform/system_printing.h"
#include "core/platform/bluetooth_printing.h"
#include "core/services/printing/printing_services.h"
#include "features/settings/providers/printer_provider.h"
#include "features/settings/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/widgets/shell_overlay.h"
#include "core/widgets/snack_bar_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <stdexcept>

namespace {
// The property under which attachTo leaves the context on an engine and of() looks it up.
constexpr auto engineProperty = "_appContext";
// Not owned: whoever made the context keeps it alive, and its destructor clears this pointer.
AppContext* currentContext = nullptr;
}

// Members are initialised in the order the class declares them, not the order of this list. Many
// take references to others, such as the retry queue to the database, connectivity and the error
// log, so a new member must be declared after what it uses. The deployment, cloud database and
// cloud functions are moved out of the parts here; the body must read the members instead.
AppContext::AppContext(Parts parts, QObject* parent)
    : QObject(parent),
      m_clock(parts.clock),
      m_keyValueStore(parts.keyValueStore),
      m_deployment(std::make_unique<DeploymentSettings>(std::move(parts.deployment))),
      m_deploymentOnceOpened(std::move(parts.deploymentOnceOpened)),
      m_remoteConfig(std::make_shared<RemoteConfigState>(RemoteConfigState{{}, {}, {}, m_deployment->merchantUpiId, {}})),
      m_database(std::make_unique<AppDatabase>(parts.clock, std::move(parts.cloudDatabase))),
      m_activeStore(std::make_unique<ActiveStoreManager>(*m_database)),
      m_demoData(std::make_unique<DemoDataService>(*m_database, m_clock, &DemoStaffLinkService::seededMember)),
      m_providers(std::make_unique<ProviderScope>()),
      m_offlineStorage(std::make_unique<OfflineStorageService>(m_keyValueStore, m_clock, *m_database, *m_activeStore)),
      m_connectivity(std::make_unique<ConnectivityService>()),
      m_syncSettings(std::make_unique<SyncSettingsService>(m_keyValueStore, *m_database, m_clock)),
      m_syncStatus(std::make_unique<SyncStatusService>(m_clock)),
      m_diagnostics(std::make_unique<DiagnosticsServices>(*m_database, *m_activeStore, *m_offlineStorage, *m_connectivity,
                                                          m_clock, *m_deployment)),
      m_writeRetryQueue(std::make_unique<WriteRetryQueue>(m_keyValueStore, *m_database, *m_connectivity,
                                                          m_diagnostics->errorLog, m_clock)),
      m_printerStorage(std::make_unique<PrinterStorage>(m_keyValueStore)),
      m_cloudFunctions(std::make_unique<CloudFunctionHelper>(*m_database, std::move(parts.cloudFunctions), m_clock)),
      m_colors(std::make_unique<AppColors>(nullptr)),
      m_systemColorScheme(parts.systemColorScheme),
      m_urlLauncher(parts.sharing.urls),
      m_webApp(parts.webApp),
      m_webSession(parts.webSession),
      m_files(parts.files),
      m_documents(parts.documents),
      m_services(std::make_unique<ServiceSet>())
{
    ScreenCatalog::install(FeatureModules::screens());
    // With an incomplete set of printing parts m_printing stays null, and provideServices leaves
    // it out of the set.
    if (parts.printing.isComplete()) {
        // Without an assets root, a program in /opt/app reads its assets from /opt/app/data.
        const QDir assets(parts.assetsRoot.isEmpty()
                              ? QCoreApplication::applicationDirPath() + QStringLiteral("/data")
                              : parts.assetsRoot);
        m_printing = std::make_unique<PrintingServices>(parts.printing, *m_printerStorage,
                                                        *m_database, m_clock, assets);
    }
    m_shellSnackBar = std::make_unique<SnackBarHost>();
    m_shellOverlay = std::make_unique<ShellOverlay>();
    // A cloud database that came with the parts is followed from now on; one opened later is
    // followed by useCloudDatabase.
    if (const Database cloud = m_database->cloudDatabase(); cloud.isValid())
        followCloudEvents(cloud);
    m_diagnostics->setIdentity(parts.identity);
    // Made after the core services because it holds references to them, and before
    // provideServices, which dereferences it. The session is moved out of the parts here.
    m_auth = std::make_unique<FirebaseAuthNotifier>(
        FirebaseAuthNotifier::CoreServices{m_clock, *m_deployment, *m_database, *m_activeStore, *m_offlineStorage,
                                           m_keyValueStore, *m_demoData, *m_providers, *m_cloudFunctions,
                                           m_remoteConfig, m_webSession},
        parts.identity, parts.http, std::move(parts.session));
    // The active store is made before the sign-in, which needs it, so the link back can be set
    // only now.
    m_activeStore->setSignedInUserSource(m_auth.get());
    // The theme notifier is looked up when the reset runs, since the provider scope has no
    // services yet at this point.
    m_auth->setThemeReset([this] { m_providers->watch<ThemeSettingsNotifier>()->resetToDefault(); });
    provideServices(parts);
    OfflineStorageService::Collaborators collaborators;
    collaborators.connectivity = m_connectivity.get();
    collaborators.syncStatus = m_syncStatus.get();
    // The guard is fetched from the service set at each check, not held here.
    collaborators.requireAction = [this](const QString& route, PermissionAction action) {
        return m_services->get<const ModuleMutationGuard>().requireAction(route, action);
    };
    m_offlineStorage->setCollaborators(std::move(collaborators));
    UserUsageService& usage = m_diagnostics->usage;
    // The counters hold a reference into the diagnostics, so they must not be called once those
    // are gone.
    m_offlineStorage->setUsageCounters({[&usage] { usage.trackRead(); }, [&usage] { usage.trackWrite(); },
                                       [&usage] { usage.trackDelete(); }});
    m_providers->setKeySource([this](ScopeKeys keys) {
        keys.activeStoreId = m_activeStore->storeId().value_or(QString());
        const AuthState& state = m_auth->state();
        // The Firebase user's uid wins over the id of the app's own user: with uid "a1" and id "7"
        // the key is "a1". With neither user it is empty, as the store key is without an active
        // store.
        keys.userId = state.firebaseUser ? state.firebaseUser->uid : state.user ? state.user->id : QString();
        return keys;
    });
    // Handed over last, when the set is filled and the key source is in place.
    m_providers->setServices(m_services.get());
}

// Takes a cloud database that opens after the context was made. When it is not valid, the
// deployment stays as it was and no events are followed.
void AppContext::useCloudDatabase(std::shared_ptr<DatabaseEngine> cloud)
{
    m_database->setCloud(std::move(cloud));
    if (const Database database = m_database->cloudDatabase(); database.isValid()) {
        if (m_deploymentOnceOpened)
            *m_deployment = m_deploymentOnceOpened();
        followCloudEvents(database);
    }
}

// Sends rejected writes two ways, to the sync status and to the error log. A database without sync
// events is left alone.
void AppContext::followCloudEvents(const Database& cloud)
{
    DatabaseSyncEvents* events = cloud.syncEvents();
    if (!events)
        return;
    m_syncStatus->followRejections(*events);
    connect(events, &DatabaseSyncEvents::writeRejected, this,
            [this](const WriteRejection& rejection) { m_diagnostics->errorLog.logRejectedWrite(rejection); });
}

// Has the scope take its keys anew; the key source set in the constructor reads the active store
// and the signed-in user at that moment.
void AppContext::syncScopeKeys()
{
    m_providers->refreshKeys();
}

// Needs the sign-in, printing and shell hosts made already, since it registers the objects
// themselves. Core services go in first, then the optional parts, then what the features add.
void AppContext::provideServices(const Parts& parts)
{
    m_services->add(m_clock);
    m_services->add(m_keyValueStore);
    // Added as const, so those who look the settings up can read but not change them.
    m_services->add(std::as_const(*m_deployment));
    m_services->add(*m_database);
    m_services->add(*m_activeStore);
    m_services->add(*m_demoData);
    m_services->add(*m_providers);
    m_services->add(*m_offlineStorage);
    m_services->add(*m_connectivity);
    m_services->add(*m_syncSettings);
    m_services->add(*m_syncStatus);
    m_services->add(*m_diagnostics);
    m_services->add(m_diagnostics->errorLog);
    m_services->add(m_diagnostics->errorHandler);
    m_services->add(*m_writeRetryQueue);
    m_services->add(std::as_const(*m_cloudFunctions));
    m_services->add(*m_auth);
    // The sign-in object a second time, under its DemoSession type, for those who ask for that
    // alone.
    m_services->add(static_cast<DemoSession&>(*m_auth));
    m_services->add(*m_remoteConfig);
    m_services->add(*m_colors);
    m_services->add(*m_printerStorage);
    m_services->add(*m_shellSnackBar);
    m_services->add(*m_shellOverlay);
    // A part that is null is left out of the set, so a null pointer is not dereferenced.
    const auto addPresent = [this](auto* service) {
        if (service)
            m_services->add(*service);
    };
    addPresent(m_printing.get());
    addPresent(m_files);
    addPresent(m_documents);
    addPresent(m_urlLauncher);
    addPresent(m_webApp);
    addPresent(m_systemColorScheme);
    addPresent(parts.desktopNotifications);
    addPresent(parts.sharing.shareSheet);
    addPresent(parts.sharing.printDialog);
    addPresent(parts.identity);
    addPresent(parts.storage);
    addPresent(parts.geolocation);
    addPresent(parts.cloudNetwork);
    addPresent(parts.http);
    // Copies reach the clipboard by its type alone, as it is asked for.
    addPresent(parts.clipboard);
    addPresent(parts.camera);
    // Features come last so that they find the services above in the set. The context keeps them,
    // and its destructor decides when they go.
    m_features = FeatureModules::make();
    for (const std::unique_ptr<FeatureModule>& feature : m_features)
        feature->provide(*m_services);
}

AppContext::~AppContext()
{
    // The sign-in goes first, while the services it refers to still exist.
    m_auth.reset();
    // Features go from last to first, so a later one may still use an earlier one. A vector's own
    // destruction promises no such order.
    while (!m_features.empty())
        m_features.pop_back();
    // Another context that is current stays so when this one goes, as when a web session ends
    // beside the desktop.
    if (currentContext == this)
        currentContext = nullptr;
}

// Collects the parts from the platform's registry. The key-value store is dereferenced at once and
// so must be there, while parts such as the file picker may be null. The new context is not made
// current or attached to an engine; that is left to the caller.
std::unique_ptr<AppContext> AppContext::forPlatform(PlatformRegistry& platform)
{
    Parts parts{
        Clock::system(),
        *platform.service<KeyValueStore>(),
        DeploymentSettings::standard(),
    };
    // Kept as a function so that useCloudDatabase can read the settings again once the cloud is
    // open.
    parts.deploymentOnceOpened = &DeploymentSettings::standard;
    parts.printing = {platform.get<SystemPrinting>(PluginNames::documentPrinting),
                      platform.get<BluetoothPrinting>(PluginNames::bluetoothPrinting),
                      platform.service<SunmiPrinting>()};
    parts.identity = platform.find<IdentityService>(PluginNames::authentication);
    parts.http = platform.findService<HttpClient>();
    // Without an HTTP client the cloud functions' caller stays empty. The lambda keeps plain
    // pointers to the client and the identity service, so both must outlive the context.
    if (auto* http = parts.http)
        // The address is read at each call: a local cloud started by a retry of the start names
        // it only then.
        parts.cloudFunctions = [http, identity = parts.identity](const QString& name, const QVariantMap& data) {
            return CloudFunctionHelper::overHttp(*http, identity, DeploymentSettings::standard().functionsBaseUrl())(name, data);
        };
    parts.sharing = {platform.find<UrlLauncher>(PluginNames::urlLauncher), platform.find<ShareSheet>(PluginNames::sharing),
                     platform.service<PrintDialog>()};
    parts.systemColorScheme = platform.findService<SystemColorScheme>();
    parts.desktopNotifications = platform.findService<DesktopNotifications>();
    parts.files = platform.find<FilePicker>(PluginNames::fileSelector);
    parts.documents = platform.findService<DocumentsFolder>();
    parts.storage = platform.find<CloudStorage>(PluginNames::storage);
    parts.webApp = platform.findService<LocalWebApp>();
    parts.geolocation = platform.find<Geolocation>(PluginNames::geolocation);
    parts.cloudNetwork = platform.findService<CloudNetwork>();
    parts.clipboard = platform.findService<Clipboard>();
    parts.camera = platform.findService<Camera>();
    auto context = std::make_unique<AppContext>(std::move(parts));
    return context;
}

ErrorLoggingService& AppContext::errorLog()
{
    return m_diagnostics->errorLog;
}

ErrorHandler& AppContext::errorHandler()
{
    return m_diagnostics->errorHandler;
}

PrinterProvider& AppContext::printer()
{
    return m_providers->kept<PrinterProvider>();
}

// Throws when no context is current, so code that may run without one asks hasCurrent first.
AppContext& AppContext::current()
{
    if (!currentContext)
        throw std::logic_error("No app context is current.");
    return *currentContext;
}

bool AppContext::hasCurrent()
{
    return currentContext != nullptr;
}

// Switches the current context and the current service set together so that the two agree; null
// clears both. The context isn't owned here.
void AppContext::setCurrent(AppContext* context)
{
    currentContext = context;
    ServiceSet::setCurrent(context ? context->m_services.get() : nullptr);
}

void AppContext::attachTo(QQmlEngine& engine)
{
    // Held as a QPointer, so an engine that outlives the context reads null instead of a dangling
    // pointer. The property's type must stay the one of() asks for, or the lookup there yields
    // null.
    engine.setProperty(engineProperty, QVariant::fromValue(QPointer<QObject>(this)));
    m_services->attachTo(engine);
}

// An object that belongs to no QML engine has no context, and the answer is null.
AppContext* AppContext::of(const QObject* qmlObject)
{
    return qmlObject ? of(qmlEngine(qmlObject)) : nullptr;
}

AppContext* AppContext::of(const QQmlEngine* engine)
{
    if (!engine)
        return nullptr;
    // An engine that was not attached has no such property: the conversion gives an empty QPointer
    // and the cast returns null.
    return qobject_cast<AppContext*>(engine->property(engineProperty).value<QPointer<QObject>>().data());
}
