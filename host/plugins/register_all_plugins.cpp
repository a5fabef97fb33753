#include "register_all_plugins.h"
#include "key_value_store/file_key_value_store.h"
#include "remote_config/cloud_remote_config.h"

#include "authentication/cloud_identity_client.h"
#include "bluetooth_printing/desktop_bluetooth_printing.h"
#include "camera/desktop_camera.h"
#include "clipboard/qt_clipboard.h"
#include "cloud_network/local_cloud_network.h"
#include "connectivity/network_connectivity.h"
#include "database/embedded_cloud_database.h"
#include "database/network_store_link.h"
#include "database/store_member_rights.h"
#include "documents_folder/xdg_documents_folder.h"
#include "document_printing/deferred_printing.h"
#include "file_selector/desktop_file_picker.h"
#include "geolocation/qt_geolocation.h"
#include "http/joined_cloud.h"
#include "http/network_http_client.h"
#include "sharing/desktop_share_sheet.h"
#include "storage/cloud_storage_client.h"
#include "sunmi_printing/desktop_sunmi_printing.h"
#include "url_launcher/desktop_url_launcher.h"
#include "web_app/local_web_app_host.h"

#include "core/config/deployment_settings.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/utils/clock.h"
#include "core/data/db/database_error.h"
#include "server/local_cloud.h"

#include <QDebug>
#include <QPointer>
#include <QWebSocket>

namespace {
// The cloud this program works on: its own local cloud, or the one of the machine it joined.
struct ServedCloud
{
    QUrl origin;
    QUrl remoteConfigFetchUrl;
    // The joined machine's pinned certificate; the program's own cloud needs none.
    const PinnedNetworkAccess* pins = nullptr;
};

ServedCloud servedBy(const LocalCloud& cloud)
{
    return ServedCloud{QUrl(cloud.origin()), QUrl(cloud.remoteConfigFetchUrl())};
}

ServedCloud servedBy(const JoinedCloud& joined, const PinnedNetworkAccess& pins)
{
    const QString origin = joined.origin.toString(QUrl::StripTrailingSlash);
    return ServedCloud{joined.origin,
                       QUrl(QStringLiteral("%1/v1/projects/%2/namespaces/firebase:fetch?key=%3")
                                .arg(origin, joined.projectId,
                                     QString::fromLatin1(QUrl::toPercentEncoding(joined.webApiKey)))),
                       &pins};
}

// A link to the served store of record for whoever the identity service has signed in.
std::shared_ptr<RemoteStore> storeLinkOf(const ServedCloud& served, HttpClient& http,
                                         std::function<IdentityService*()> identity)
{
    auto link = std::make_shared<NetworkStoreLink>(served.origin, http, NetworkStoreLink::tokensOf(std::move(identity)),
                                                   Clock::system());
    if (const PinnedNetworkAccess* pins = served.pins)
        link->setChannelSetUp([pins](QWebSocket& socket, const QUrl& url) { pins->guard(socket, url); });
    return link;
}

// Starts the program's own cloud unless it runs, and points the clients made while it was down
// at it. Throws LocalCloudStartError naming the cause.
void startOwnCloud(LocalCloud& cloud, const PlatformRegistry& registry)
{
    if (cloud.isRunning())
        return;
    cloud.start();
    DeploymentSettings::adoptLocalCloud(cloud.origin(), cloud.webApiKey(), cloud.storageBucket());
    const DeploymentSettings& deployment = DeploymentSettings::standard();
    if (cloud.sendsMail())
        qInfo().noquote() << "📧 Mail goes out through" << deployment.mail.host + ':' + QString::number(deployment.mail.port);
    else
        qInfo().noquote() << "📧 No mail server is set: e-mail and texts wait in" << cloud.outboxFolder();
    if (auto* identity = registry.find<CloudIdentityClient>(PluginNames::authentication))
        identity->useHost(deployment.cloud.identityHost, deployment.cloud.webApiKey);
    if (auto* storage = registry.find<CloudStorageClient>(PluginNames::storage))
        storage->useHost(deployment.cloud.storageHost, deployment.cloud.storageBucket);
    if (auto* config = registry.find<CloudRemoteConfig>(PluginNames::remoteConfig))
        config->useFetchUrl(QUrl(cloud.remoteConfigFetchUrl()));
    if (auto* webApp = qobject_cast<LocalWebAppHost*>(registry.findService<LocalWebApp>()))
        webApp->useDeployment(deployment);
}

// Where the database client reaches the store of record: the joined machine's, or the own
// cloud's, started again by each attempt of the start while it is down (the failure screen's
// Retry among them). None without the local cloud.
EmbeddedCloudDatabase::Link storeLink(const std::optional<ServedCloud>& joined, HttpClient& http,
                                      const PlatformRegistry& registry)
{
    auto identity = [&registry] { return registry.find<IdentityService>(PluginNames::authentication); };
    if (joined)
        return [served = *joined, &http, identity] { return storeLinkOf(served, http, identity); };
    if (!DeploymentSettings::standard().cloud.useLocalCloud)
        return {};
    return [&http, &registry, identity] {
        LocalCloud* cloud = registry.findService<LocalCloud>();
        try {
            if (!cloud)
                throw LocalCloudStartError(QStringLiteral("cloud.localPort %1 is not a port number")
                                               .arg(DeploymentSettings::standard().cloud.localPort));
            startOwnCloud(*cloud, registry);
        } catch (const LocalCloudStartError& error) {
            throw DatabaseError(DatabaseError::Kind::Unavailable, QString::fromUtf8(error.what()));
        }
        return storeLinkOf(servedBy(*cloud), http, identity);
    };
}

std::unique_ptr<QObject> hostPlugin(const QString& name, const DeploymentSettings& deployment, HttpClient& http,
                                    const std::optional<ServedCloud>& served, const std::optional<ServedCloud>& joined,
                                    const PlatformRegistry& registry)
{
    if (name == QLatin1String(PluginNames::cloudDatabase))
        // The client is one more caller of the cloud's store of record, judged by its rules
        // under the signed-in user's ID token like any other machine's.
        return std::make_unique<EmbeddedCloudDatabase>(EmbeddedCloudDatabase::defaultDataFolder(),
                                                       deployment.cloud.projectId, storeLink(joined, http, registry),
                                                       Clock::system());
    if (name == QLatin1String(PluginNames::remoteConfig)) {
        const QUrl fetchUrl = served ? served->remoteConfigFetchUrl : QUrl();
        return std::make_unique<CloudRemoteConfig>(CloudRemoteConfig::defaultStatePath(), fetchUrl, http, Clock::system());
    }
    if (name == QLatin1String(PluginNames::authentication))
        return std::make_unique<CloudIdentityClient>(
            CloudIdentityClient::Settings{deployment.cloud.identityHost, deployment.cloud.webApiKey,
                                          CloudIdentityClient::defaultSessionFile()},
            http, Clock::system());
    if (name == QLatin1String(PluginNames::storage))
        return std::make_unique<CloudStorageClient>(deployment.cloud.storageHost, deployment.cloud.storageBucket, http,
                                                    registry.find<IdentityService>(PluginNames::authentication));
    if (name == QLatin1String(PluginNames::bluetoothPrinting))
        return std::make_unique<DesktopBluetoothPrinting>();
    if (name == QLatin1String(PluginNames::documentPrinting))
        return std::make_unique<DeferredSystemPrinting>();
    if (name == QLatin1String(PluginNames::connectivity))
        return std::make_unique<NetworkConnectivity>();
    if (name == QLatin1String(PluginNames::sharing))
        return std::make_unique<DesktopShareSheet>();
    if (name == QLatin1String(PluginNames::fileSelector))
        return std::make_unique<DesktopFilePicker>();
    if (name == QLatin1String(PluginNames::geolocation))
        return std::make_unique<QtGeolocation>();
    if (name == QLatin1String(PluginNames::urlLauncher))
        return std::make_unique<DesktopUrlLauncher>();
    // A plugin whose feature has not filled it in yet holds its place by name.
    return std::make_unique<PlatformPlugin>(name);
}

// The deployment's mail server as the cloud reaches it; none without a host.
MailServer mailServerOf(const DeploymentSettings::Mail& mail)
{
    if (mail.host.isEmpty())
        return {};
    const MailServer::Security security = mail.tls == QLatin1String("tls")    ? MailServer::Security::tls
                                          : mail.tls == QLatin1String("none") ? MailServer::Security::none
                                                                              : MailServer::Security::startTls;
    const QString from = !mail.from.isEmpty() ? mail.from : !mail.user.isEmpty() ? mail.user : QStringLiteral("noreply@localhost");
    return {mail.host, quint16(mail.port), security, mail.user, mail.password, from};
}

// Tried before any client is made, so each client whose host setting is empty gets its address.
// Taking the port and starting the thread is all that happens here; the cloud does the rest on
// its own thread. A cloud that does not start is kept, for the start to try it again.
LocalCloud* makeLocalCloud(PlatformRegistry& registry)
{
    const DeploymentSettings::Cloud& settings = DeploymentSettings::standard().cloud;
    if (!settings.useLocalCloud)
        return nullptr;
    if (settings.localPort < 0 || settings.localPort > 65535) {
        qCritical().noquote() << "❌ The local cloud did not start: cloud.localPort" << settings.localPort
                              << "is not a port number";
        return nullptr;
    }
    const DeploymentSettings& deployment = DeploymentSettings::standard();
    LocalCloud::Options options{EmbeddedCloudDatabase::defaultDataFolder(), quint16(settings.localPort),
                                settings.functionsRegion, settings.projectId, settings.webApiKey, settings.storageBucket,
                                deployment.remoteConfigTemplatePath, deployment.operatorEmails, storeMemberRights, storeMemberRules()};
    options.mailServer = mailServerOf(deployment.mail);
    options.primaryOwnerEmail = deployment.primaryOwnerEmail;
    auto cloud = std::make_unique<LocalCloud>(std::move(options), Clock::system());
    try {
        startOwnCloud(*cloud, registry);
    } catch (const LocalCloudStartError& error) {
        qCritical().noquote() << "❌ The local cloud did not start:" << error.what();
    }
    LocalCloud* made = cloud.get();
    registry.provide<LocalCloud>(std::move(cloud));
    return made;
}

// The machine this program joined, when it joined one and uses the local cloud at all.
std::optional<JoinedCloud> joinedCloud()
{
    if (!DeploymentSettings::standard().cloud.useLocalCloud)
        return std::nullopt;
    try {
        return JoinedCloud::keptIn(EmbeddedCloudDatabase::defaultDataFolder());
    } catch (const JoinError& error) {
        qCritical().noquote() << "❌ The joined store cannot be used:" << error.what();
    }
    return std::nullopt;
}
}

void registerAllPlugins(PlatformRegistry& registry)
{
    const std::optional<JoinedCloud> joined = joinedCloud();
    auto http = std::make_unique<NetworkHttpClient>();
    NetworkHttpClient& client = *http;
    registry.provide<HttpClient>(std::move(http));
    // A joined program uses the serving machine's cloud and starts none of its own.
    LocalCloud* cloud = joined ? nullptr : makeLocalCloud(registry);
    std::optional<ServedCloud> joinedServed;
    if (joined) {
        joined->trustIn(client.access());
        DeploymentSettings::adoptLocalCloud(joined->origin.toString(QUrl::StripTrailingSlash), joined->webApiKey,
                                            joined->storageBucket);
        joinedServed = servedBy(*joined, client.access());
        qInfo().noquote() << "🌐 Working on the store served at" << joined->origin.toString(QUrl::StripTrailingSlash);
    }
    const std::optional<ServedCloud> served = joinedServed ? joinedServed
                                              : cloud && cloud->isRunning() ? std::optional(servedBy(*cloud))
                                                                            : std::nullopt;
    if (cloud || joined)
        registry.provide<CloudNetwork>(
            std::make_unique<LocalCloudNetwork>(cloud, joined, EmbeddedCloudDatabase::defaultDataFolder()));
    const DeploymentSettings& deployment = DeploymentSettings::standard();
    for (const QString& name : PluginNames::inRegistrationOrder()) {
        std::unique_ptr<QObject> plugin = hostPlugin(name, deployment, client, served, joinedServed, registry);
        plugin->setObjectName(name);
        registry.registerPlugin(name, std::move(plugin));
    }

    registry.provide<KeyValueStore>(std::make_unique<FileKeyValueStore>(FileKeyValueStore::defaultPath()));
    // Not one of the fifteen plugins: the built-in printer is asked for by its interface.
    registry.provide<SunmiPrinting>(std::make_unique<DesktopSunmiPrinting>());
    registry.provide<PrintDialog>(std::make_unique<DeferredPrintDialog>());
    registry.provide<DocumentsFolder>(std::make_unique<XdgDocumentsFolder>());
    registry.provide<Clipboard>(std::make_unique<QtClipboard>());
    registry.provide<Camera>(std::make_unique<DesktopCamera>());
    // The web app's pages are this program's, served under the cloud's address (the own cloud's
    // once it runs).
    if (cloud || joined)
        registry.provide<LocalWebApp>(std::make_unique<LocalWebAppHost>(
            LocalWebAppHost::Settings{DeploymentSettings::standard(),
                                      [joinedServed, cloud, &client](IdentityService& identity) {
                                          const QPointer<IdentityService> signedIn(&identity);
                                          return storeLinkOf(joinedServed ? *joinedServed : servedBy(*cloud), client,
                                                             [signedIn] { return signedIn.data(); });
                                      },
                                      client.access().engineFactory()},
            client, registry.find<UrlLauncher>(PluginNames::urlLauncher), Clock::system()));
}

void startPluginsAfterFirstFrame(PlatformRegistry& registry)
{
    if (auto* connectivity = registry.find<NetworkConnectivity>(PluginNames::connectivity))
        connectivity->start();
}
