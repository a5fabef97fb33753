#pragma once
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QUrl>
#include <memory>

class QNetworkReply;
class QQmlNetworkAccessManagerFactory;
class QWebSocket;

// The program's network access. When it works on another machine's local cloud, that machine
// is trusted by the fingerprint of its certificate alone (its certificate is its own, signed by
// nobody), and the loopback address its stored links name is read as its network address.
// Every other address is reached as Qt reaches it; this machine's own never through a proxy.
// The QML engines' accesses made by `engineFactory()` share this one's pins and readings, so an
// image loads from where the HTTP client would fetch it. Pins and readings are set up before
// use, from the thread that made it; the checks run on any thread.
class PinnedNetworkAccess final : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit PinnedNetworkAccess(QObject* parent = nullptr);
    ~PinnedNetworkAccess() override;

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

    // For QML engines (`QQmlEngine::setNetworkAccessManagerFactory`), which do not own it.
    std::shared_ptr<QQmlNetworkAccessManagerFactory> engineFactory();

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override;

private:
    struct Trust;
    class EngineFactory;
    PinnedNetworkAccess(std::shared_ptr<Trust> trust, QObject* parent);

    std::shared_ptr<Trust> m_trust;
    std::shared_ptr<EngineFactory> m_engineFactory;
};
