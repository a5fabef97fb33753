/*
 * Builds the list of callbacks that a start sequence runs, each one a small lambda over the
 * application context. Almost nothing runs while the list is built: only the platform lookups
 * happen at once, and services are reached when their step is called. The lambdas hold plain
 * pointers to the context, engine, updater and platform objects, so those must outlive the
 * returned steps.
 */
#include "app/app_start_steps.h"

#include "app/app_context.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/diagnostics/diagnostics_services.h"
#include "core/services/sync/sync_settings_service.h"
#include "core/services/sync/write_retry_queue.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/config/build_info.h"
#include "core/platform/cloud_database_source.h"
#include "core/platform/connectivity.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/platform/remote_config.h"
#include "core/services/diagnostics/analytics_service.h"
#include "core/services/retention/data_retention_service.h"
#include "core/services/updater.h"
#include "core/utils/error_text.h"
#include "core/modules/service_set.h"
#include "features/notifications/services/windows_notification_service.h"
#include "features/products/services/pending_product_image_upload_service.h"

#include <QDebug>

namespace {

QCoro::Task<PackageInfo> readPackageInfo()
{
    bool ok = false;
    // Text that is not a whole number, such as "12a" or an empty string, leaves ok false, and the
    // build is then reported as 0 instead of failing the start.
    const int build = QString::fromUtf8(BuildInfo::buildNumber).toInt(&ok);
    co_return PackageInfo{QString::fromUtf8(BuildInfo::version), ok ? build : 0};
}

// Opens the client on the first attempt that can; a source that cannot open it throws its reason.
QCoro::Task<> startCloud(AppContext& context, CloudDatabaseSource* source)
{
    // A retry after the client has opened finds it valid and does not ask the source again.
    // Without a source the step does nothing.
    if (source && !context.database().cloudDatabase().isValid())
        context.useCloudDatabase(source->database());
    // This makes the function a coroutine, so an exception from the source is kept in the task and
    // rethrown where the task is awaited, not at the call.
    co_return;
}

// The start's retention pass on the active store as it stands now; never throws.
QCoro::Task<> runAutoCleanup(AppContext& context)
{
    // The try block also covers building the service and reading its settings, so a failure there
    // is logged like one in the cleanup itself.
    try {
        // The service lives in the coroutine's frame and so stays valid while the cleanup is
        // awaited.
        const DataRetentionService service(context.database(), context.activeStore(), context.clock(),
                                           RetentionSettings::read(context.offlineStorage()));
        const CleanupResult result = co_await service.cleanupExpiredData();
        if (result.billsDeleted + result.expensesDeleted > 0)
            qDebug().noquote() << QStringLiteral("🧹 Auto-cleanup: %1 bills, %2 expenses deleted")
                                      .arg(result.billsDeleted)
                                      .arg(result.expensesDeleted);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("⚠️ Auto-cleanup failed (non-fatal): ") + errorText(std::current_exception());
    }
}

}

namespace AppStartSteps {

StartupSteps make(AppContext& context, PlatformRegistry& platform, QQmlEngine* engine,
                  std::function<void()> settingsStoreOpened, Updater* updater)
{
    AppContext* app = &context;
    StartupSteps steps;
    CloudDatabaseSource* cloud = platform.find<CloudDatabaseSource>(PluginNames::cloudDatabase);
    // The lambda is a plain function that passes its captures on as arguments. Were it a coroutine
    // itself, it would read them through the lambda object after a suspension, when that object
    // may be gone.
    steps.startCloud = [app, cloud] { return startCloud(*app, cloud); };
    steps.analytics = &AnalyticsService::initialize;
    steps.packageInfo = &readPackageInfo;
    steps.initializeErrorHandler = [app, engine] { app->errorHandler().initialize(engine); };
    steps.reportError = [app](const std::exception& error) {
        app->errorHandler().report(QString::fromUtf8(error.what()));
    };
    steps.remoteConfig = platform.find<RemoteConfig>(PluginNames::remoteConfig);
    steps.persistence = [app] { return app->syncSettings().initializeFirestorePersistence(); };
    steps.offlineStorage = [app] { return app->offlineStorage().initialize(); };
    // The order matters: crashes kept from before the cloud was ready are flushed first, and the
    // sign-in state starts last, after the caller's hook has run.
    steps.afterOfflineStorage = [app, settingsStoreOpened = std::move(settingsStoreOpened)] {
        app->errorLog().flushPreFirebaseCrashes();
        app->errorLog().markAppStarted();
        // The hook is empty by default, and calling an empty std::function throws.
        if (settingsStoreOpened)
            settingsStoreOpened();
        app->auth().start();
    };
    steps.logWarning = [app](const std::exception& error, const QString& name) {
        const QVariantMap where{{QStringLiteral("context"), name}};
        app->errorLog().logError(QString::fromUtf8(error.what()), where, std::nullopt, ErrorSeverity::warning);
    };
    steps.services.append({QStringLiteral("SyncSettings"), [app] { return app->syncSettings().initialize(); }});
    // The platform may have no connectivity plugin. The step is then left out, and the list holds
    // six services instead of seven.
    if (Connectivity* connectivity = platform.find<Connectivity>(PluginNames::connectivity))
        steps.services.append({QStringLiteral("Connectivity"), [app, connectivity] {
            return app->connectivity().initialize(*connectivity);
        }});
    steps.services.append({QStringLiteral("AppHealth"), [app] { return app->diagnostics().appHealth.initialize(); }});
    steps.services.append({QStringLiteral("UserMetrics"), [app] { return app->diagnostics().metrics.initialize(); }});
    steps.services.append({QStringLiteral("WriteRetryQueue"), [app] { return app->writeRetryQueue().initialize(); }});
    steps.services.append({QStringLiteral("PendingProductImageQueue"), [app] {
        return app->services().get<PendingProductImageUploadService>().initialize();
    }});
    steps.services.append({QStringLiteral("WindowsNotification"), [app] {
        return app->services().get<WindowsNotificationService>().init();
    }});
    // Without an updater, stagedUpdate keeps its default and the background list holds two tasks
    // instead of three.
    if (updater) {
        steps.stagedUpdate = [updater] { return updater->installStagedUpdate(); };
        steps.background.append([updater] { return updater->runBackgroundUpdateCheck(); });
    }
    steps.background.append([app] { return runAutoCleanup(*app); });
    steps.background.append([app] { return app->diagnostics().metrics.trackActivity(); });
    return steps;
}

}
