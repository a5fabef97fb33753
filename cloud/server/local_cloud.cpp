#include "server/local_cloud.h"
#include "server/outbox_page.h"
#include "server/cloud_certificate.h"
#include "server/cloud_http_server.h"
#include "server/pairing_endpoint.h"
#include "server/store_endpoint.h"
#include "server/store_listen_channel.h"

#include "functions/auth/auth_functions.h"
#include "functions/members/member_functions.h"
#include "functions/cleanliness/cleanliness_evidence.h"
#include "functions/loyalty/loyalty_functions.h"
#include "functions/staff/staff_pin_functions.h"
#include "functions/support/support_functions.h"
#include "functions/billing/bill_import_functions.h"
#include "functions/billing/payment_link_functions.h"
#include "functions/operator/operator_functions.h"
#include "functions/operator/operator_list.h"
#include "config/remote_config_endpoint.h"
#include "functions/functions_host.h"
#include "functions/guest/guest_pages_endpoint.h"
#include "identity/identity_endpoint.h"
#include "identity/local_identity.h"
#include "outbox/outbox.h"
#include "storage/object_storage.h"
#include "storage/storage_endpoint.h"
#include "store/document_store_thread.h"
#include "store/rules/ruled_store.h"

#include "core/config/pairing_code.h"
#include "core/data/db/database_error.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QUrl>

namespace {

// Runs on after the caller returns; the list and the store are kept until it ends.
QCoro::Task<void> openOperatorList(std::shared_ptr<OperatorList> operators, std::shared_ptr<DocumentStoreThread> store)
{
    // Both pointers are taken by value, so the coroutine's frame holds them and the reference
    // passed to open() stays good across each suspension. Reference parameters would dangle once
    // serve() has returned.
    co_await operators->open(*store);
}

// "192.168.1.20:53117", "[fe80::1]:53117": the Host header of a front on that address.
QByteArray hostOfFront(const QString& address, quint16 port)
{
    // An IPv6 address is itself full of colons, so the brackets keep its last group apart from the
    // port. IPv4 addresses pass unchanged.
    const QString place = address.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(address) : address;
    return QStringLiteral("%1:%2").arg(place).arg(port).toLatin1();
}

QString originOfFront(const char* scheme, const QString& address, quint16 port)
{
    return QString::fromLatin1(scheme) + QStringLiteral("://") + QString::fromLatin1(hostOfFront(address, port));
}

// The cloud's folder and its databases hold every account, token and sale: readable by the
// program's user only.
bool keepToThisUser(const QString& path, bool folder)
{
    // Files end up as 0600 and folders as 0700: on a folder the execute bit is the right to enter
    // it, and without it the owner could not open the files inside.
    QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
    if (folder)
        mode |= QFile::ExeOwner;
    return QFile::setPermissions(path, mode);
}

// A database with the WAL and shared-memory files its opening made; later ones take its mode.
void keepDatabaseToThisUser(const QString& path)
{
    // SQLite's write-ahead log can hold pages that are not yet in the main file, so it needs the
    // same mode as the database. Which of these files exist depends on the journal mode and the
    // moment, hence the check for each.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (QFile::exists(path + QLatin1String(suffix)))
            keepToThisUser(path + QLatin1String(suffix), false);
    }
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
// write leaves the earlier file whole. Each of the three failures becomes the one error type that
// callers of start() and openToNetwork() expect.
void keepText(const QString& path, const QByteArray& text, const QString& what)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw LocalCloudStartError(QStringLiteral("The local cloud cannot keep its %1 in %2").arg(what, path));
}

}

// What runs on the server's thread, made there in this order and destroyed there in reverse.
struct LocalCloud::Services
{
    // Reached from this thread directly: its answers come back here.
    std::shared_ptr<DocumentStoreThread> store;
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<OutboxPage> outboxPage;
    // Built on the outbox, so it is declared after it and destroyed before it. The endpoints below
    // are built on the services above them in the same way, and moving a member changes the order
    // of teardown.
    std::unique_ptr<LocalIdentity> identity;
    std::unique_ptr<ObjectStorage> storage;
    std::unique_ptr<IdentityEndpoint> identityEndpoint;
    std::unique_ptr<StorageEndpoint> storageEndpoint;
    std::unique_ptr<RemoteConfigEndpoint> remoteConfigEndpoint;
    std::unique_ptr<FunctionsHost> functionsHost;
    std::unique_ptr<RuledStore> ruledStore;
    std::unique_ptr<StoreEndpoint> storeEndpoint;
    std::unique_ptr<GuestPagesEndpoint> guestPages;
    std::unique_ptr<StoreListenChannel> listenChannel;
    // Holds plain pointers to the endpoints, and its upgrade signal leads to the listen channel.
    // Declared after all of them, it stops serving before any of them goes.
    std::unique_ptr<CloudHttpServer> server;
    // The network face, when open: gone before the services it serves.
    struct Network
    {
        // Declared before the secure server, which has a plain pointer to it, so it is destroyed
        // after that server.
        std::unique_ptr<PairingEndpoint> pairing;
        std::unique_ptr<CloudHttpServer> secure;
        std::unique_ptr<CloudHttpServer> guests;
    };
    std::unique_ptr<Network> network;
};

// Only fills the registries: no file, port or thread is touched until start() or store(). The
// options are read from m_options from here on, since the parameter has been moved from.
LocalCloud::LocalCloud(Options options, Clock& clock, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_clock(clock)
{
    m_thread.setObjectName(QStringLiteral("local cloud"));
    addAuthFunctions(m_functions);
    addMemberFunctions(m_functions, m_options.memberRules);
    addLoyaltyFunctions(m_functions);
    addStaffPinFunctions(m_functions);
    addBillImportFunctions(m_functions);
    addPaymentLinkFunctions(m_functions);
    addSupportFunctions(m_functions);
    // One list shared by the operator functions, the storage callers and the store's rules, so a
    // change to it counts for all of them. It exists here, before the functions that take it, but
    // is opened from the store only in serve().
    m_operators = std::make_shared<OperatorList>(m_options.operatorEmails, m_options.primaryOwnerEmail);
    addOperatorFunctions(m_functions, m_operators);
    watchUploads(CleanlinessEvidence::prefix, CleanlinessEvidence::confirm);
}

// The services are taken down on the thread that made them, because Qt sockets and servers must be
// destroyed on their own thread. The blocking call queues behind a serve() still pending, so even
// a cloud destroyed right after start() is first built and then dismantled. If the thread never
// ran, there are no services to end.
LocalCloud::~LocalCloud()
{
    if (m_thread.isRunning()) {
        QMetaObject::invokeMethod(
            m_anchor.get(),
            [this] {
                // The store may outlive this cloud (a link still holds it): what the handlers
                // await of it ends while they are still there, and nothing of it reaches them
                // once they have gone.
                std::shared_ptr<DocumentStoreThread> store;
                {
                    // Held just long enough to copy the pointer, so a store() call on another
                    // thread is not kept waiting while the calls are closed.
                    const std::lock_guard<std::mutex> lock(m_storeLock);
                    store = m_store;
                }
                if (store)
                    store->closeCallsHere();
                m_services.reset();
            },
            Qt::BlockingQueuedConnection);
        // The event loop must have ended before the members go, since destroying a QThread that is
        // still running aborts the program.
        m_thread.quit();
        m_thread.wait();
    }
}

QString LocalCloud::folder() const
{
    return QDir(m_options.dataFolder).filePath(QStringLiteral("local_cloud"));
}

QString LocalCloud::outboxFolder() const
{
    return QDir(folder()).filePath(QStringLiteral("outbox"));
}

// The identity service calls this on the server's thread while openToNetwork() and
// closeToNetwork() write the value on theirs, hence the lock. The fallback needs none: the port is
// set before the server's thread starts and does not change afterwards.
QString LocalCloud::linkOrigin() const
{
    const std::lock_guard<std::mutex> lock(m_linkLock);
    return m_linkOrigin.isEmpty() ? origin() : m_linkOrigin;
}

// serve() walks this list on the server's thread without a lock, so an entry added after start()
// could race with it or be missed.
void LocalCloud::watchUploads(QString prefix, UploadWatcher watcher)
{
    m_uploadWatchers.emplace_back(std::move(prefix), std::move(watcher));
}

QString LocalCloud::storageBucket() const
{
    return m_options.storageBucket.isEmpty() ? m_options.projectId + QStringLiteral(".appspot.com")
                                             : m_options.storageBucket;
}

QString LocalCloud::remoteConfigTemplatePath() const
{
    return m_options.remoteConfigTemplate.isEmpty()
               ? QDir(folder()).filePath(QStringLiteral("remote_config_template.json"))
               : m_options.remoteConfigTemplate;
}

// The key is percent-encoded, so a "+" in it travels as "%2B" and is not read as a space. All
// three values go in through one arg() call, which does not search the inserted text again; with
// chained calls that "%2B" could be taken for the place of the second value.
QString LocalCloud::remoteConfigFetchUrl() const
{
    return QStringLiteral("%1/v1/projects/%2/namespaces/firebase:fetch?key=%3")
        .arg(origin(), m_options.projectId, QString::fromLatin1(QUrl::toPercentEncoding(m_webApiKey)));
}

QString LocalCloud::portFilePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("port"));
}

QString LocalCloud::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The lock is held through the whole opening, so two threads asking at once get the same store.
// m_store is set only when the constructor succeeds: after a throw it stays null and the next call
// tries again.
std::shared_ptr<DocumentStoreThread> LocalCloud::store()
{
    const std::lock_guard<std::mutex> lock(m_storeLock);
    if (!m_store) {
        // Done here as well as in start(), because a caller may ask for the store before the cloud
        // is started. The folder is closed to others before the database appears in it.
        if (!QDir().mkpath(folder()) || !keepToThisUser(folder(), true))
            throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("Cannot make the folder ") + folder());
        const QString path = QDir(folder()).filePath(QStringLiteral("store.sqlite"));
        m_store = std::make_shared<DocumentStoreThread>(path, m_clock);
        keepDatabaseToThisUser(path);
    }
    return m_store;
}

// Picks the port and binds it on the caller's thread. A port that was set or kept is never swapped
// for another when it is taken: that is an error naming where the number came from, since
// addresses already handed out would stop working. Nothing is accepted here, as that waits for the
// server's thread.
std::unique_ptr<QTcpServer> LocalCloud::listen()
{
    const QString portFile = portFilePath(folder());
    quint16 port = m_options.localPort;
    QString chosenBy = QStringLiteral("set in cloud.localPort");
    if (port == 0) {
        QFile kept(portFile);
        if (kept.open(QIODevice::ReadOnly)) {
            bool ok = false;
            // A trailing line break is trimmed, so "53117\n" gives 53117. Text, "0" and "70000"
            // are refused rather than replaced by a new port.
            const uint number = kept.readAll().trimmed().toUInt(&ok);
            if (!ok || number == 0 || number > 65535)
                throw LocalCloudStartError(QStringLiteral("The local cloud's kept port in %1 is not a port number; "
                                                          "set cloud.localPort or remove the file").arg(portFile));
            port = quint16(number);
            chosenBy = QStringLiteral("kept in %1; set cloud.localPort to use another").arg(portFile);
        }
    }

    auto server = std::make_unique<GuardedTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, port)) {
        if (port == 0)
            throw LocalCloudStartError(QStringLiteral("The local cloud found no free port on 127.0.0.1: %1")
                                           .arg(server->errorString()));
        // The last two texts go in together, so a "%" in the folder's path is not taken for a
        // place to fill.
        throw LocalCloudStartError(QStringLiteral("The local cloud cannot listen on 127.0.0.1 port %1 (%2): %3")
                                       .arg(port).arg(chosenBy, server->errorString()));
    }
    // Port 0 let the system choose, so the number is known only after listen(). It is written down
    // this once, and later starts find it in the file.
    if (port == 0) {
        QSaveFile file(portFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(server->serverPort())) < 0 ||
            !file.commit())
            throw LocalCloudStartError(QStringLiteral("The local cloud cannot keep its port in %1").arg(portFile));
    }
    return server;
}

// Each step that can throw comes before m_port is set, so a failed start leaves isRunning() false
// and may be tried again. What goes wrong later, inside serve(), is logged and does not reach the
// caller.
void LocalCloud::start()
{
    if (isRunning())
        return;
    if (!QDir().mkpath(folder()) || !keepToThisUser(folder(), true))
        throw LocalCloudStartError(QStringLiteral("The local cloud cannot make its folder %1").arg(folder()));
    try {
        m_webApiKey = m_options.webApiKey.isEmpty() ? LocalIdentity::keptWebApiKey(folder()) : m_options.webApiKey;
    } catch (const std::exception& error) {
        throw LocalCloudStartError(QString::fromUtf8(error.what()));
    }
    std::unique_ptr<QTcpServer> socket = listen();
    // From here the cloud counts as running. The port and the key are written before the thread
    // starts, which is why serve() may read both without a lock.
    m_port = socket->serverPort();

    // An object with no work of its own: calls posted to it run on the server's thread, one after
    // another.
    m_anchor = std::make_unique<QObject>();
    m_anchor->moveToThread(&m_thread);
    // An object can be moved only from the thread it lives on, so this happens here and not in
    // serve(). Clients that connect in the meantime wait in the system's queue of the listening
    // socket.
    socket->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_anchor.get(), [this, socket = socket.release()] { serve(socket); }, Qt::QueuedConnection);
    qInfo().noquote() << "☁️ Local cloud listening on" << origin();

    // Comes after serve() has been posted, so the network face is built on finished services.
    const QString kept = keptNetworkAddress();
    if (!kept.isEmpty()) {
        try {
            openToNetwork(kept);
        } catch (const LocalCloudStartError& error) {
            // The choice stays: the address may be back at the next start.
            qWarning().noquote() << "🌐 The local cloud stays on this machine:" << error.what();
        }
    }
}

QString LocalCloud::NetworkFace::secureOrigin() const
{
    return originOfFront("https", address, port);
}

QString LocalCloud::NetworkFace::guestOrigin() const
{
    return originOfFront("http", address, guestPort);
}

QString LocalCloud::NetworkFace::pairingCode() const
{
    // Carries the TLS port, not that of the guest pages.
    return PairingCode::of(address, port, fingerprint).text();
}

QString LocalCloud::networkFilePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("network.json"));
}

// A missing file, broken JSON and an absent or non-text "address" all come out as the empty
// string, which start() takes as staying on this machine.
QString LocalCloud::keptNetworkAddress() const
{
    QFile file(networkFilePath(folder()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("address")).toString();
}

// Binds both listeners here, so that a taken port throws to the caller, and leaves the rest to
// serveNetwork(). Until they are handed over, the two listeners belong to unique pointers, so a
// throw on the way closes whatever was already bound.
void LocalCloud::openToNetwork(const QString& address)
{
    if (!isRunning())
        throw LocalCloudStartError(QStringLiteral("The local cloud is not running"));
    const QHostAddress host(address);
    // A host name or malformed text gives a null address. One that parses but belongs to no
    // interface now, such as the address of another network, is refused too.
    if (host.isNull() || !QNetworkInterface::allAddresses().contains(host))
        throw LocalCloudStartError(QStringLiteral("%1 is not an address of this machine").arg(address));
    // Compared in the parsed form, so another spelling of the same IPv6 address does not restart
    // the face.
    if (m_network && m_network->address == host.toString())
        return;
    // There is one network face at a time. Closing waits for the old servers to be gone, so their
    // ports are free before the new ones are bound.
    if (m_network)
        closeToNetwork();

    CloudCertificate certificate;
    try {
        certificate = CloudCertificate::keptIn(folder());
    } catch (const std::exception& error) {
        throw LocalCloudStartError(QString::fromUtf8(error.what()));
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate.certificate);
    tls.setPrivateKey(certificate.key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients are not asked for a certificate of their own; callers are told apart by their
    // tokens.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto secure = std::make_unique<QSslServer>();
    secure->setSslConfiguration(tls);
    if (!secure->listen(host, m_port))
        throw LocalCloudStartError(QStringLiteral("The local cloud cannot listen on %1 port %2: %3")
                                       .arg(host.toString()).arg(m_port).arg(secure->errorString()));

    const QString guestPortFile = QDir(folder()).filePath(QStringLiteral("guest_port"));
    QFile keptGuestPort(guestPortFile);
    // With no file yet this is 0, which lets the system choose. The number is then kept below, so
    // printed guest addresses still work after a restart.
    const quint16 guestPort = keptGuestPort.open(QIODevice::ReadOnly) ? quint16(keptGuestPort.readAll().trimmed().toUInt()) : 0;
    auto guests = std::make_unique<GuardedTcpServer>();
    if (!guests->listen(host, guestPort))
        throw LocalCloudStartError(QStringLiteral("The local cloud cannot listen for the guest pages on %1 port %2 "
                                                  "(kept in %3): %4")
                                       .arg(host.toString()).arg(guestPort).arg(guestPortFile, guests->errorString()));
    if (guestPort == 0)
        keepText(guestPortFile, QByteArray::number(guests->serverPort()), QStringLiteral("guest pages' port"));
    const QJsonObject choice{{QStringLiteral("address"), host.toString()}};
    // Written only once both listeners are bound, so an address that could not be opened is not
    // recorded for the next start.
    keepText(networkFilePath(folder()), QJsonDocument(choice).toJson(QJsonDocument::Compact),
             QStringLiteral("network setting"));

    // A copy travels with the posted call: the server's thread works from it and never touches
    // m_network, which therefore has no lock.
    const NetworkFace face{host.toString(), m_port, guests->serverPort(), certificate.fingerprint()};
    secure->moveToThread(&m_thread);
    guests->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_anchor.get(), [this, secure = secure.release(), guests = guests.release(), face] { serveNetwork(secure, guests, face); },
        Qt::QueuedConnection);
    m_network = face;
    {
        const std::lock_guard<std::mutex> lock(m_linkLock);
        m_linkOrigin = face.secureOrigin();
    }
    qInfo().noquote() << "🌐 Local cloud open to the network at" << face.secureOrigin() << "(guest pages at"
                      << face.guestOrigin() + QLatin1Char(')');
}

// The kept choice is removed even when no face is open, so an address that failed to open at start
// is forgotten too. The wait for the server's thread means that on return the network servers are
// gone and their ports free.
void LocalCloud::closeToNetwork()
{
    QFile::remove(networkFilePath(folder()));
    if (!m_network)
        return;
    QMetaObject::invokeMethod(
        m_anchor.get(), [this] {
            // Null when serve() failed; there is then no face to take down.
            if (m_services)
                m_services->network.reset();
        },
        Qt::BlockingQueuedConnection);
    m_network.reset();
    {
        const std::lock_guard<std::mutex> lock(m_linkLock);
        m_linkOrigin.clear();
    }
    qInfo().noquote() << "🌐 Local cloud closed to the network";
}

void LocalCloud::serveNetwork(QSslServer* secure, QTcpServer* guests, const NetworkFace& face)
{
    // Ownership is taken first, so returning early because the services never came up also closes
    // both listeners, and clients fail instead of waiting.
    std::unique_ptr<QSslServer> ownedSecure(secure);
    std::unique_ptr<QTcpServer> ownedGuests(guests);
    if (!m_services)
        return;
    Services& services = *m_services;
    auto network = std::make_unique<Services::Network>();
    // What a joining machine is told about this cloud, fixed when the face opens. A change of
    // address makes a new face with a new endpoint.
    network->pairing = std::make_unique<PairingEndpoint>(QJsonObject{
        {QStringLiteral("projectId"), m_options.projectId},
        {QStringLiteral("webApiKey"), m_webApiKey},
        {QStringLiteral("storageBucket"), storageBucket()},
        {QStringLiteral("fingerprint"), QString::fromLatin1(face.fingerprint.toHex())},
        {QStringLiteral("loopbackOrigin"), origin()},
        {QStringLiteral("guestOrigin"), face.guestOrigin()},
    });
    // The guest pages first: their public GET function sits among the functions' paths.
    const std::vector<CloudEndpoint*> endpoints{services.guestPages.get(), services.identityEndpoint.get(),
                                                services.functionsHost.get(), services.storageEndpoint.get(),
                                                services.remoteConfigEndpoint.get(), services.storeEndpoint.get()};
    // Pairing is added to the TLS list alone, so the plain guest front does not offer it. The
    // outbox page is in neither list and is served on loopback only.
    std::vector<CloudEndpoint*> secureEndpoints = endpoints;
    secureEndpoints.push_back(network->pairing.get());
    const QByteArray secureHost = hostOfFront(face.address, face.port);
    network->secure = std::make_unique<CloudHttpServer>(face.secureOrigin().toLatin1(), secureEndpoints,
                                                        m_options.requestLimits, m_options.networkBounds);
    network->guests = std::make_unique<CloudHttpServer>(face.guestOrigin().toLatin1(), endpoints,
                                                        m_options.requestLimits, m_options.guestBounds,
                                                        face.secureOrigin());
    CloudHttpServer* server = network->secure.get();
    StoreListenChannel* channel = services.listenChannel.get();
    QObject::connect(server, &QAbstractHttpServer::newWebSocketConnection, channel, [server, channel, secureHost] {
        // The queue is emptied on each signal, so a socket that is already waiting does not depend
        // on another one arriving. The channel is told the host of this face, not the loopback
        // one.
        while (server->hasPendingWebSocketConnections())
            channel->accept(server->nextPendingWebSocketConnection(), secureHost);
    });
    // The guest front has no listen channel: every listen carries a token. With nobody connected
    // to its upgrade signal, the HTTP server drops a WebSocket upgrade there.
    network->secure->serveOn(ownedSecure.release());
    network->guests->serveOn(ownedGuests.release());
    // The servers stay where they are and only the owning pointer moves, so the plain pointers
    // captured above remain good.
    services.network = std::move(network);
}

// Builds everything into a local Services and hands it to m_services at the end, so other calls on
// this thread see either a complete set or none. The order follows the dependencies: store,
// outbox, identity and storage, then the endpoints on top of them, then the server.
void LocalCloud::serve(QTcpServer* socket)
{
    auto services = std::make_unique<Services>();
    try {
        services->store = store();
        services->outbox = std::make_unique<Outbox>(outboxFolder(), m_clock, m_options.mailServer);
        // The link address is a function and not a text, so mail written after the network is
        // opened or closed can name the address valid at that moment.
        services->identity = std::make_unique<LocalIdentity>(
            LocalIdentity::Options{folder(), m_options.projectId, m_webApiKey, [this] { return linkOrigin(); }}, m_clock,
            *services->outbox);
        keepDatabaseToThisUser(QDir(folder()).filePath(QStringLiteral("identity.sqlite")));
        services->storage =
            std::make_unique<ObjectStorage>(QDir(folder()).filePath(QStringLiteral("storage")), m_clock);
    } catch (const std::exception& error) {
        // Closing the socket makes every client fail at once instead of waiting.
        delete socket;
        qCritical().noquote() << "❌ The local cloud did not start:" << error.what();
        // m_services stays null, which serveNetwork() and closeToNetwork() check for, while
        // isRunning() still says true.
        return;
    }
    services->identityEndpoint = std::make_unique<IdentityEndpoint>(*services->identity);
    services->outboxPage = std::make_unique<OutboxPage>(outboxFolder(), sendsMail());
    LocalIdentity* identity = services->identity.get();
    // Holds a plain pointer to the identity, which is good as long as the functions host goes
    // first, as the order in Services ensures. A token that does not verify yields no caller.
    const auto checkToken = [identity](const QString& token) -> std::optional<FunctionCaller> {
        const std::optional<VerifiedIdToken> verified = identity->verifyIdToken(token);
        if (!verified)
            return std::nullopt;
        return FunctionCaller{verified->uid, verified->claims.toVariantMap()};
    };
    FunctionAuthority authority{m_clock, *services->identity, *services->outbox, *services->store,
                                      *services->storage};
    services->functionsHost = std::make_unique<FunctionsHost>(m_options.functionsRegion, m_functions, checkToken, authority);
    for (const auto& [prefix, watcher] : m_uploadWatchers) {
        // The watcher and the authority are copied into the handler because both locals end with
        // this function. It is mutable since a watcher takes the authority by non-const reference.
        services->storage->watch(prefix, [watcher, authority](const StoredObject& object) mutable {
            watcher(object, authority);
        });
    }
    OperatorList::follow(m_operators, *services->store);
    openOperatorList(m_operators, services->store);
    const std::shared_ptr<const OperatorList> operators = m_operators;
    services->storageEndpoint = std::make_unique<StorageEndpoint>(
        storageBucket(), *services->storage,
        [identity, operators](const QString& token) -> std::optional<StorageRules::Caller> {
            const std::optional<VerifiedIdToken> verified = identity->verifyIdToken(token);
            if (!verified)
                return std::nullopt;
            const QString email = OperatorList::verifiedEmail(verified->claims.toVariantMap());
            // Operator standing is looked up for each token as it is judged, so a change to the
            // list needs no new token.
            return StorageRules::Caller{verified->uid, operators->isOperator(email)};
        });
    services->remoteConfigEndpoint =
        std::make_unique<RemoteConfigEndpoint>(m_options.projectId, m_webApiKey, remoteConfigTemplatePath());
    // The rules get a question to ask, not a copy of the addresses, so they follow the operator
    // list as it changes while the store is open.
    services->ruledStore = std::make_unique<RuledStore>(
        *services->store, StoreRules({[operators](const QString& email) { return operators->isOperator(email); },
                                     m_options.memberRights, &m_clock}));
    RuledStore* evidenceRules = services->ruledStore.get();
    // Uploads under this prefix are judged with the help of the store's rules, which is why the
    // ruled store is made before this call.
    services->storageEndpoint->judgeBy(CleanlinessEvidence::prefix, [evidenceRules](StorageEndpoint::JudgedAccess access) {
        return CleanlinessEvidence::mayAccess(*evidenceRules, std::move(access));
    });
    const RuledStore* ruled = services->ruledStore.get();
    // Shared by the store's HTTP endpoint and both listen channels' connections, so a token means
    // the same on each path. No token, or one that fails, gives an empty caller and not a refusal:
    // what such a caller may do is left to the rules.
    const StoreEndpoint::CallerOf callerOf = [identity, ruled](const std::optional<QString>& token) {
        StoreCaller caller;
        if (!token)
            return caller;
        const std::optional<VerifiedIdToken> verified = identity->verifyIdToken(*token);
        if (!verified)
            return caller;
        caller.uid = verified->uid;
        // Trimmed and lowered, so that letter case or stray spaces in the claim do not decide
        // whether an address matches.
        caller.email = verified->claims.value(QStringLiteral("email")).toString().trimmed().toLower();
        caller.emailVerified = verified->claims.value(QStringLiteral("email_verified")).toBool();
        // Operator standing needs the address proven.
        caller.isOperator = caller.emailVerified && ruled->rules().isOperator(caller.email);
        return caller;
    };
    services->storeEndpoint = std::make_unique<StoreEndpoint>(*services->ruledStore, callerOf);
    services->guestPages = std::make_unique<GuestPagesEndpoint>(*services->store, m_clock, m_options.functionsRegion);
    const QByteArray host = QByteArrayLiteral("127.0.0.1:") + QByteArray::number(m_port);
    services->listenChannel = std::make_unique<StoreListenChannel>(*services->ruledStore, callerOf);
    // The same endpoints as on the network, guest pages first for the same reason, plus the outbox
    // page, which shows mail and so is offered to this machine alone.
    services->server = std::make_unique<CloudHttpServer>(
        origin().toLatin1(), std::vector<CloudEndpoint*>{services->guestPages.get(), services->identityEndpoint.get(),
                                          services->functionsHost.get(), services->storageEndpoint.get(),
                                          services->remoteConfigEndpoint.get(), services->storeEndpoint.get(),
                                          services->outboxPage.get()},
        m_options.requestLimits, m_options.loopbackBounds);
    CloudHttpServer* server = services->server.get();
    StoreListenChannel* channel = services->listenChannel.get();
    QObject::connect(server, &QAbstractHttpServer::newWebSocketConnection, channel, [server, channel, host] {
        while (server->hasPendingWebSocketConnections())
            channel->accept(server->nextPendingWebSocketConnection(), host);
    });
    // Comes after the upgrade signal is connected and all endpoints exist, so the first request or
    // WebSocket finds everything in place.
    services->server->serveOn(socket);
    m_services = std::move(services);
}
