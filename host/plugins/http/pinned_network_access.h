#pragma once
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QUrl>

class QNetworkReply;
class QWebSocket;

// The program's network access when it works on another machine's local cloud: that machine
// is trusted by the fingerprint of its certificate alone (its certificate is its own, signed by
// nobody), and the loopback address its stored links name is read as its network address.
// Every other address is reached as Qt reaches it. Pins and readings are set up before use,
// from the thread that made it; the checks run on any thread.
class PinnedNetworkAccess final : public QNetworkAccessManager
{
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // `fingerprint` is the certificate's SHA-256, or its first bytes while pairing.
    void pin(const QString& host, quint16 port, const QByteArray& fingerprint);
    // Requests to `from` (scheme, host and port) go to `to` instead.
    void readAs(const QUrl& from, const QUrl& to);
    QUrl rewritten(const QUrl& url) const;

    // Whether `url`'s host and port are pinned, and whether `peer` is the pinned certificate.
    bool isPinned(const QUrl& url) const;
    bool accepts(const QUrl& url, const QSslCertificate& peer) const;
    // The certificate fingerprint last seen at `url`'s host and port, empty when none.
    QByteArray seenFingerprint(const QUrl& url) const;
    // Why a connection to `url` showing `peer` was refused.
    QString refusal(const QUrl& url, const QSslCertificate& peer) const;
    // The refusal that ended this reply; empty when it was not refused for its certificate.
    static QString refusalOf(const QNetworkReply* reply);
    // Makes a WebSocket to `url` accept the pinned certificate there, and only it. Its frames go
    // out only once connected; a wrong certificate closes it before that.
    void guard(QWebSocket& socket, const QUrl& url) const;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override;

private:
    static QString placeOf(const QUrl& url);
    void see(const QUrl& url, const QSslCertificate& peer) const;

    mutable QMutex m_lock;
    QHash<QString, QByteArray> m_pins;   // "host:port" → fingerprint (or its first bytes)
    mutable QHash<QString, QByteArray> m_seen;
    QList<std::pair<QUrl, QUrl>> m_readings;
};
