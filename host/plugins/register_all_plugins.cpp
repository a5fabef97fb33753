#include "register_all_plugins.h"
#include "key_value_store/file_key_value_store.h"
#include "remote_config/file_remote_config.h"

#include "authentication/embedded_identity.h"
#include "bluetooth_printing/desktop_bluetooth_printing.h"
#include "connectivity/network_connectivity.h"
#include "database/embedded_cloud_database.h"
#include "document_printing/deferred_printing.h"
#include "sharing/desktop_share_sheet.h"
#include "sunmi_printing/desktop_sunmi_printing.h"
#include "url_launcher/desktop_url_launcher.h"

#include "core/config/deployment_settings.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/utils/clock.h"

namespace {
std::unique_ptr<QObject> hostPlugin(const QString& name, const DeploymentSettings& deployment)
{
    if (name == QLatin1String(PluginNames::cloudDatabase))
        return std::make_unique<EmbeddedCloudDatabase>(EmbeddedCloudDatabase::defaultDataFolder(),
                                                       deployment.cloud.projectId,
                                                       deployment.cloud.useLocalCloud, Clock::system());
    if (name == QLatin1String(PluginNames::remoteConfig)) {
        const QString templatePath = deployment.remoteConfigTemplatePath;
        return std::make_unique<FileRemoteConfig>(
            FileRemoteConfig::defaultStatePath(),
            templatePath.isEmpty() ? FileRemoteConfig::defaultTemplatePath() : templatePath, Clock::system());
    }
    if (name == QLatin1String(PluginNames::authentication))
        return std::make_unique<EmbeddedIdentity>();
    if (name == QLatin1String(PluginNames::bluetoothPrinting))
        return std::make_unique<DesktopBluetoothPrinting>();
    if (name == QLatin1String(PluginNames::documentPrinting))
        return std::make_unique<DeferredSystemPrinting>();
    if (name == QLatin1String(PluginNames::connectivity))
        return std::make_unique<NetworkConnectivity>();
    if (name == QLatin1String(PluginNames::sharing))
        return std::make_unique<DesktopShareSheet>();
    if (name == QLatin1String(PluginNames::urlLauncher))
        return std::make_unique<DesktopUrlLauncher>();
    // A plugin whose feature has not filled it in yet holds its place by name.
    return std::make_unique<PlatformPlugin>(name);
}
}

void registerAllPlugins(PlatformRegistry& registry)
{
    const DeploymentSettings& deployment = DeploymentSettings::standard();
    for (const QString& name : PluginNames::inRegistrationOrder()) {
        std::unique_ptr<QObject> plugin = hostPlugin(name, deployment);
        plugin->setObjectName(name);
        registry.registerPlugin(name, std::move(plugin));
    }

    registry.provide<KeyValueStore>(std::make_unique<FileKeyValueStore>(FileKeyValueStore::defaultPath()));
    // Not one of the fifteen plugins: the built-in printer is asked for by its interface.
    registry.provide<SunmiPrinting>(std::make_unique<DesktopSunmiPrinting>());
    registry.provide<PrintDialog>(std::make_unique<DeferredPrintDialog>());
}

void startPluginsAfterFirstFrame(PlatformRegistry& registry)
{
    if (auto* connectivity = registry.find<NetworkConnectivity>(PluginNames::connectivity))
        connectivity->start();
}
