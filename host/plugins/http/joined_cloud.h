#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>

class NetworkHttpClient;
class PinnedNetworkAccess;

// Joining failed; the text says why in words for the person at the till.
class JoinError : public std::runtime_error
{
public:
    explicit JoinError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// This program working on another machine's local cloud, as the pairing code set it up: that
// machine's identity, functions, storage and store of record over TLS, its certificate pinned.
// Kept in the data folder ("joined_cloud.json"), read at start: a joined program starts no
// local cloud of its own.
struct JoinedCloud
{
    QUrl origin;              // "https://<address>:<port>"
    QByteArray fingerprint;   // SHA-256 of the serving machine's certificate
    QString projectId;
    QString webApiKey;
    QString storageBucket;
    QUrl loopbackOrigin;      // "http://127.0.0.1:<port>", as the serving machine's links name it
    QString guestOrigin;

    // Makes `access` trust the serving machine's certificate alone at its address, and read
    // the loopback address its stored links name as its network address.
    void trustIn(PinnedNetworkAccess& access) const;

    static QString filePath(const QString& dataFolder);
    // Nothing when the program has not joined; JoinError when the file cannot be read.
    static std::optional<JoinedCloud> keptIn(const QString& dataFolder);
    void keepIn(const QString& dataFolder) const;
    static void leave(const QString& dataFolder);

    // Reaches the machine the code names over TLS, trusting only a certificate whose fingerprint
    // the code carries, and asks what using its cloud takes. JoinError when the code is not a
    // pairing code, the machine cannot be reached, or it shows another certificate.
    static QCoro::Task<JoinedCloud> join(QString code, NetworkHttpClient& http);
};
