/*
 * Wires the application together for a QML engine and returns the URL of the first screen to load.
 * `start` sets up error capture and fonts, builds the context from the platform, and hands an
 * ordered list of steps to a startup sequence that runs through `AppStartup`. `startWebAppWindow`
 * is the short way in: it takes a finished context and has neither updater nor startup sequence.
 * Both attach the context to the engine before they create that engine's services.
 */
#include "app_entry.h"

#include "app/app_context.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/config/deployment_settings.h"
#include "core/data/offline_storage_service.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "app/app_start_steps.h"
#include "app/app_startup.h"
#include "app/engine_services.h"
#include "app/error_sinks.h"
#include "app/app_redirect_sources.h"
#include "app/app_shell_sources.h"
#include "app/startup_sequence.h"
#include "core/design/app_fonts.h"
#include "core/platform/platform_registry.h"
#include "core/utils/error_text.h"
#include "core/config/build_info.h"
#include "core/platform/http_client.h"
#include "core/services/update/windows_update_service.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QQmlEngine>
#include <QStandardPaths>
#include <memory>

namespace {

// The device store opens before the cloud starts, so errors of the start are kept on it.
QCoro::Task<> openDeviceStoreEarly(AppContext& context)
{
    try {
        co_await context.offlineStorage().initialize();
    } catch (...) {
        // The failure ends here as a log line, because the caller does not await the task and
        // would not see it; startup carries on.
        qInfo().noquote() << QStringLiteral("⚠️ Local settings could not be opened yet: ") + errorText(std::current_exception());
    }
}

// The program's one self-updater: its folder under the app's data folder, its feed in the
// deployment's storage (the local cloud by default), read at each call.
Updater* makeUpdater(PlatformRegistry& platform, Clock& clock, QObject* parent)
{
    WindowsUpdateService::Setup setup;
    setup.http = platform.findService<HttpClient>();
    setup.clock = &clock;
    setup.updatesFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("updates"));
    setup.executablePath = QCoreApplication::applicationFilePath();
    setup.productVersion = BuildInfo::installedVersion();
    setup.feed = [] {
        const DeploymentSettings& deployment = DeploymentSettings::standard();
        const QUrl storage(deployment.cloud.storageHost);
        return WindowsUpdateService::Feed{
            WindowsUpdateService::manifestUrl(deployment.cloud.storageHost, deployment.cloud.storageBucket),
            deployment.updatePublicKey,
            deployment.cloud.useLocalCloud && HttpClient::isLoopback(storage) ? deployment.cloud.storageHost : QString()};
    };
    setup.startDetached = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    // `exit` only asks the event loop to end and then returns, so the updater's own code continues
    // after this call.
    setup.exit = [](int code) { QCoreApplication::exit(code); };
    setup.processId = QCoreApplication::applicationPid();
    return new WindowsUpdateService(std::move(setup), parent);
}

}

namespace AppEntry {

QUrl start(QQmlEngine& engine, PlatformRegistry& platform, const QStringList& arguments)
{
    // The host's arguments carry nothing the logic needs.
    Q_UNUSED(arguments);
    // Installed ahead of the other steps; the targets follow further down, since they need the
    // context and the sequence.
    ErrorSinks::install();
    AppFonts::load();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    std::unique_ptr<AppContext> owned = AppContext::forPlatform(platform);
    AppContext* context = owned.release();
    // Ownership moves from the smart pointer to the engine, which deletes the context with its
    // other children.
    context->setParent(&engine);
    context->attachTo(engine);
    AppContext::setCurrent(context);
    context->diagnostics().appHealth.markAppStart();
    // Not awaited: the coroutine runs to its first suspension and finishes later, so the store may
    // still be closed on the lines below.
    openDeviceStoreEarly(*context);

    Clock& clock = context->clock();
    auto* services = new EngineServices(engine);
    services->updater = makeUpdater(platform, clock, context);

    // The router's and the shells' sources read the chosen store and the PIN staff session from
    // the settings store, so they are made once it is open, behind the gates.
    StartupSteps steps = AppStartSteps::make(*context, platform, &engine, [context, services] {
        // The checks make the callback repeatable: a second run keeps the sources already made.
        if (!services->redirectSources)
            services->redirectSources = new AppRedirectSources(*context, services);
        if (!services->shellSources)
            services->shellSources = new AppShellSources(*context, services);
    }, services->updater);
    // Shared because the callbacks below outlive this function; each holds a copy that keeps the
    // sequence alive.
    auto sequence = std::make_shared<StartupSequence>(clock, std::move(steps), context->remoteConfig());
    ErrorSinks::setTargets({[sequence] { return sequence->cloudReady(); },
                            [context](std::exception_ptr error) { context->errorHandler().report(errorText(error)); },
                            [context](std::exception_ptr error) {
                                context->errorLog().savePreFirebaseCrash(errorText(error), QString());
                            }});
    services->startup = new AppStartup([sequence] { return sequence->run(); }, services);

    return QUrl(QStringLiteral("qrc:/qt/qml/app/Main.qml"));
}

// The sources are created at once here, not in a startup step, so the given context must be ready
// for them.
QUrl startWebAppWindow(QQmlEngine& engine, AppContext& webContext, const QString& location)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    webContext.attachTo(engine);
    auto* services = new EngineServices(engine);
    services->startLocation = location;
    services->redirectSources = new AppRedirectSources(webContext, services);
    services->shellSources = new AppShellSources(webContext, services);
    return QUrl(QStringLiteral("qrc:/qt/qml/app/NurvApp.qml"));
}

}
