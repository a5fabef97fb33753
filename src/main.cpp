#include "app_entry.h"

#include "app/app_context.h"
#include "app/app_startup.h"
#include "app/engine_services.h"
#include "app/error_sinks.h"
#include "app/app_redirect_sources.h"
#include "app/app_shell_sources.h"
#include "app/startup_sequence.h"
#include "core/config/build_info.h"
#include "core/design/app_fonts.h"
#include "core/platform/connectivity.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/platform/remote_config.h"
#include "core/services/diagnostics/analytics_service.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QQmlEngine>
#include <memory>

namespace {

QCoro::Task<PackageInfo> readPackageInfo()
{
    bool ok = false;
    const int build = QString::fromUtf8(BuildInfo::buildNumber).toInt(&ok);
    co_return PackageInfo{QString::fromUtf8(BuildInfo::version), ok ? build : 0};
}

// The device store opens before the cloud starts, so errors of the start are kept on it.
QCoro::Task<> openDeviceStoreEarly(AppContext& context)
{
    try {
        co_await context.offlineStorage().initialize();
    } catch (...) {
        qInfo().noquote() << QStringLiteral("⚠️ Local settings could not be opened yet: ") + errorText(std::current_exception());
    }
}

}

namespace AppEntry {

QUrl start(QQmlEngine& engine, PlatformRegistry& platform, const QStringList& arguments)
{
    // The host's arguments carry nothing the logic needs.
    Q_UNUSED(arguments);
    ErrorSinks::install();
    AppFonts::load();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    std::unique_ptr<AppContext> owned = AppContext::forPlatform(platform);
    AppContext* context = owned.release();
    context->setParent(&engine);
    context->attachTo(engine);
    AppContext::setCurrent(context);
    context->diagnostics().appHealth.markAppStart();
    openDeviceStoreEarly(*context);

    Clock& clock = context->clock();
    auto* services = new EngineServices(engine, clock);
    services->platform = &platform;
    services->redirectSources = new AppRedirectSources(*context, services);
    services->demoSession = &context->auth();
    services->shellSources = new AppShellSources(*context, services);
    services->preferences = &context->keyValueStore();
    services->operatorEmails = context->deployment().operatorEmails;
    services->primaryOperatorEmail = context->deployment().primaryOwnerEmail;
    services->remote->merchantUpiId = context->deployment().merchantUpiId;

    StartupSteps steps;
    steps.analytics = &AnalyticsService::initialize;
    steps.packageInfo = &readPackageInfo;
    steps.initializeErrorHandler = [context, &engine] { context->errorHandler().initialize(&engine); };
    steps.reportError = [context](const std::exception& error) {
        context->errorHandler().report(QString::fromUtf8(error.what()));
    };
    steps.remoteConfig = platform.find<RemoteConfig>(PluginNames::remoteConfig);
    steps.persistence = [context] { return context->syncSettings().initializeFirestorePersistence(); };
    steps.offlineStorage = [context] { return context->offlineStorage().initialize(); };
    steps.afterOfflineStorage = [context] {
        context->errorLog().flushPreFirebaseCrashes();
        context->errorLog().markAppStarted();
    };
    steps.logWarning = [context](const std::exception& error, const QString& name) {
        const QVariantMap where{{QStringLiteral("context"), name}};
        context->errorLog().logError(QString::fromUtf8(error.what()), where, std::nullopt, ErrorSeverity::warning);
    };
    steps.services.append({QStringLiteral("SyncSettings"), [context] { return context->syncSettings().initialize(); }});
    steps.services.append({QStringLiteral("Connectivity"), [context, &platform] {
        return context->connectivity().initialize(*platform.get<Connectivity>(PluginNames::connectivity));
    }});
    steps.services.append({QStringLiteral("AppHealth"), [context] { return context->diagnostics().appHealth.initialize(); }});
    steps.services.append({QStringLiteral("UserMetrics"), [context] { return context->diagnostics().metrics.initialize(); }});
    steps.services.append({QStringLiteral("WriteRetryQueue"), [context] { return context->writeRetryQueue().initialize(); }});
    steps.background.append([context] { return context->diagnostics().metrics.trackActivity(); });
    auto sequence = std::make_shared<StartupSequence>(clock, std::move(steps), services->remote);
    ErrorSinks::setTargets({[sequence] { return sequence->cloudReady(); },
                            [context](std::exception_ptr error) { context->errorHandler().report(errorText(error)); },
                            [context](std::exception_ptr error) {
                                context->errorLog().savePreFirebaseCrash(errorText(error), QString());
                            }});
    services->startup = new AppStartup([sequence] { return sequence->run(); }, services);

    return QUrl(QStringLiteral("qrc:/qt/qml/app/Main.qml"));
}

}
