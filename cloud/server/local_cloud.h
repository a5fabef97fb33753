#pragma once
#include "functions/function_registry.h"
#include "functions/members/member_rules.h"
#include "outbox/smtp_mailer.h"
#include "server/client_limiter.h"
#include "server/request_bounds.h"
#include "store/rules/store_rules.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

class Clock;
class CloudHttpServer;
class DocumentStoreThread;
class FunctionsHost;
class IdentityEndpoint;
class LocalIdentity;
class OperatorList;
class Outbox;
class QSslServer;
class QTcpServer;
class RemoteConfigEndpoint;
class ObjectStorage;
class StorageEndpoint;
struct StoredObject;

// The cloud could not start; the text names the port and the setting that chose it.
class LocalCloudStartError : public std::runtime_error
{
public:
    explicit LocalCloudStartError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The embedded stand-in for the hosted cloud: it owns "local_cloud/" in the data folder (the
// store of record, identity, storage, remote configuration template, outbox) and serves its
// HTTP-shaped services and the store of record (HTTP and a WebSocket channel, every call
// judged by the store's rules) on 127.0.0.1, from a thread of its own. The port is the setting when there is one, else the one kept in the
// folder, else a free one chosen at the first start and kept, so addresses handed out (download
// links, QR codes) stay valid. An owner may open it to the restaurant's network as well (see
// openToNetwork); until then nothing but this machine reaches it.
class LocalCloud final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString dataFolder;
        quint16 localPort = 0;     // "cloud.localPort"; 0: kept, else chosen
        QString functionsRegion;
        QString projectId = QStringLiteral("quelmo-local");
        QString webApiKey = {};    // empty: the one kept in the folder, made at the first start
        QString storageBucket = {};  // empty: "<project>.appspot.com"
        QString remoteConfigTemplate = {};   // empty: the folder's "remote_config_template.json"
        // The deployment's operator addresses, which pass beside the stored list, and how the
        // store of record's rules read a member record.
        QStringList operatorEmails = {};
        StoreRules::MemberRights memberRights = {};
        // How the member functions judge a caller's member record; without them only owners
        // change members.
        MemberRules memberRules = {};
        // How many requests of one client address are served at once and wait.
        ClientLimiter::Limits requestLimits = {};
        // What each face takes from a connection before it refuses it.
        RequestBounds loopbackBounds = RequestBounds::loopback();
        RequestBounds networkBounds = RequestBounds::network();
        RequestBounds guestBounds = RequestBounds::guests();
        // Where e-mail goes; no host: it waits in the outbox folder.
        MailServer mailServer = {};
        // The one operator who changes the stored operator list; an operator too.
        QString primaryOwnerEmail = {};
    };

    LocalCloud(Options options, Clock& clock, QObject* parent = nullptr);
    ~LocalCloud() override;

    // Holds the account functions from the start; a caller adds its own before start(), read
    // from the server's thread afterwards.
    FunctionRegistry& functions() { return m_functions; }
    // Called on the server's thread, with server authority, for every finished upload whose name
    // starts with the prefix. Added before start().
    using UploadWatcher = std::function<void(const StoredObject& object, FunctionAuthority& authority)>;
    void watchUploads(QString prefix, UploadWatcher watcher);

    // Takes the port at once (throws LocalCloudStartError when it is taken or the folder cannot
    // be made) and starts answering on the server's thread, without waiting for it.
    void start();
    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    QString origin() const;
    QString folder() const;
    QString outboxFolder() const;
    // Whether e-mail leaves for a mail server instead of waiting in the outbox folder.
    bool sendsMail() const { return m_options.mailServer.isSet(); }
    // The address the links the cloud mails name: the network's while the cloud is open to it,
    // else this machine's own. Safe from any thread.
    QString linkOrigin() const;
    // The key the identity calls carry; known once started.
    const QString& webApiKey() const { return m_webApiKey; }
    const QString& projectId() const { return m_options.projectId; }
    QString storageBucket() const;
    QString remoteConfigTemplatePath() const;
    // Where the app fetches the remote configuration, with the key.
    QString remoteConfigFetchUrl() const;

    // The store of record, opened at the first call (from any thread; the server's thread opens
    // it as it starts serving). Throws DatabaseError when it cannot be opened.
    std::shared_ptr<DocumentStoreThread> store();

    static QString portFilePath(const QString& folder);

    // The cloud as the restaurant's network reaches it: every service over TLS on the chosen
    // address at the cloud's own port, with the certificate kept in the folder; the guest
    // pages, which carry no credentials, also over plain HTTP there at a port of their own
    // (kept too), where every request carrying a token or a password is refused.
    struct NetworkFace
    {
        QString address;
        quint16 port = 0;
        quint16 guestPort = 0;
        QByteArray fingerprint;   // SHA-256 of the certificate

        // "https://<address>:<port>" and "http://<address>:<guestPort>".
        QString secureOrigin() const;
        QString guestOrigin() const;
        // What another machine types to join (core/config/pairing_code.h).
        QString pairingCode() const;
    };

    // Opens the running cloud to the network on `address`, one of this machine's, and keeps the
    // choice, so the next start opens it again. Throws LocalCloudStartError (nothing opened)
    // when it is not running, the address is not this machine's, a port is taken or the
    // certificate cannot be made.
    void openToNetwork(const QString& address);
    // Back to this machine only; forgets the choice. Open connections from the network end.
    void closeToNetwork();
    const std::optional<NetworkFace>& networkFace() const { return m_network; }
    // The address kept by the last openToNetwork; empty when the cloud stays on this machine.
    QString keptNetworkAddress() const;
    static QString networkFilePath(const QString& folder);

private:
    std::unique_ptr<QTcpServer> listen();
    void serve(QTcpServer* socket);
    void serveNetwork(QSslServer* secure, QTcpServer* guests, const NetworkFace& face);

    Options m_options;
    Clock& m_clock;
    std::shared_ptr<OperatorList> m_operators;
    FunctionRegistry m_functions;
    std::vector<std::pair<QString, UploadWatcher>> m_uploadWatchers;
    quint16 m_port = 0;
    std::optional<NetworkFace> m_network;
    mutable std::mutex m_linkLock;
    QString m_linkOrigin;
    QString m_webApiKey;
    std::mutex m_storeLock;
    std::shared_ptr<DocumentStoreThread> m_store;
    QThread m_thread;
    // Made, used and destroyed on m_thread.
    std::unique_ptr<QObject> m_anchor;
    struct Services;
    std::unique_ptr<Services> m_services;
};
