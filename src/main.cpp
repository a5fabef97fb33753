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

#include <QQmlEngine>
#include <memory>

namespace {

QCoro::Task<PackageInfo> readPackageInfo()
{
    bool ok = false;
    const int build = QString::fromUtf8(BuildInfo::buildNumber).toInt(&ok);
    co_return PackageInfo{QString::fromUtf8(BuildInfo::version), ok ? build : 0};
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
    steps.packageInfo = &readPackageInfo;
    steps.remoteConfig = platform.find<RemoteConfig>(PluginNames::remoteConfig);
    steps.persistence = [context] { return context->syncSettings().initializeFirestorePersistence(); };
    steps.offlineStorage = [context] { return context->offlineStorage().initialize(); };
    steps.services.append({QStringLiteral("SyncSettings"), [context] { return context->syncSettings().initialize(); }});
    steps.services.append({QStringLiteral("Connectivity"), [context, &platform] {
        return context->connectivity().initialize(*platform.get<Connectivity>(PluginNames::connectivity));
    }});
    auto sequence = std::make_shared<StartupSequence>(clock, std::move(steps), services->remote);
    services->startup = new AppStartup([sequence] { return sequence->run(); }, services);
    ErrorSinks::setTargets({[sequence] { return sequence->cloudReady(); }, {}, {}});

    return QUrl(QStringLiteral("qrc:/qt/qml/app/Main.qml"));
}

}
