/*
 * Holds connections to pinned places to the certificate recorded for them, and redirects URLs from
 * one origin to another. Pins, certificates seen and redirections sit in one Trust, shared with
 * the accesses that EngineFactory makes, so a pin set later applies to those too. createRequest()
 * rewrites the URL, then looks for a pin; without one, Qt's normal checks apply. With one,
 * accepts() judges the certificate and a refusal is left on the reply for refusalOf(). The mutex
 * is not recursive: code holding it must not call a method that locks.
 */
#include "pinned_network_access.h"

#include "core/platform/http_client.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QQmlNetworkAccessManagerFactory>
#include <QSslConfiguration>
#include <QWebSocket>

namespace {

// A dynamic property carries the reason on the reply itself, from the handlers that refuse to the
// client that reports it.
constexpr auto refusalProperty = "pinnedCertificateRefusal";

// Ports are compared as written: a URL without one has -1, so http with no port and http with port
// 80 differ here, unlike in placeOf().
bool samePlace(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// For messages only: eight bytes in hex, such as "AB:01:…", are too few to compare by.
QString shortFingerprint(const QByteArray& fingerprint)
{
    return QString::fromLatin1(fingerprint.left(8).toHex(':').toUpper()) + QStringLiteral("…");
}

// The key for pins and seen. Host "Till" under wss with no port gives "till:443", the same as
// under https, so one pin covers requests and WebSockets.
QString placeOf(const QUrl& url)
{
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(url.scheme() == QLatin1String("https") ||
                                                                             url.scheme() == QLatin1String("wss")
                                                                         ? 443
                                                                         : 80));
}

// To a proxy on another machine, a loopback address would mean that machine itself, so such URLs
// go direct and the others follow the system's settings.
class LoopbackWithoutProxy final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        if (HttpClient::isLoopback(query.url()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

}

// What every access made from one program's access shares: the QML engines' loader threads
// read it while the program's thread may still record a certificate seen.
struct PinnedNetworkAccess::Trust
{
    mutable QMutex lock;
    QHash<QString, QByteArray> pins;   // "host:port" → fingerprint (or its first bytes)
    // The full SHA-256 of the certificate last judged at a place, whether accepted or not.
    QHash<QString, QByteArray> seen;
    // Pairs of origins, from and to; the first match is used.
    QList<std::pair<QUrl, QUrl>> readings;
};

// Holds the Trust and not the access, so what it creates does not depend on the access that handed
// it out.
class PinnedNetworkAccess::EngineFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    explicit EngineFactory(std::shared_ptr<Trust> trust) : m_trust(std::move(trust)) {}

    // Called on the engine's loader threads too: each gets an access of its own.
    QNetworkAccessManager* create(QObject* parent) override { return new PinnedNetworkAccess(m_trust, parent); }

private:
    const std::shared_ptr<Trust> m_trust;
};

PinnedNetworkAccess::PinnedNetworkAccess(QObject* parent) : PinnedNetworkAccess(std::make_shared<Trust>(), parent) {}

// Joins an existing Trust, where the public constructor starts an empty one.
PinnedNetworkAccess::PinnedNetworkAccess(std::shared_ptr<Trust> trust, QObject* parent)
    : QNetworkAccessManager(parent), m_trust(std::move(trust))
{
    setProxyFactory(new LoopbackWithoutProxy);
}

PinnedNetworkAccess::~PinnedNetworkAccess() = default;

// Made at the first call and shared afterwards. The lock does not cover m_engineFactory, so call
// this from one thread.
std::shared_ptr<QQmlNetworkAccessManagerFactory> PinnedNetworkAccess::engineFactory()
{
    if (!m_engineFactory)
        m_engineFactory = std::make_shared<EngineFactory>(m_trust);
    return m_engineFactory;
}

void PinnedNetworkAccess::pin(const QString& host, quint16 port, const QByteArray& fingerprint)
{
    // The key goes through a QUrl so that it is formed just as in later lookups. Pinning the same
    // place again replaces the fingerprint.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port);
    const QMutexLocker locker(&m_trust->lock);
    m_trust->pins.insert(placeOf(url), fingerprint);
}

void PinnedNetworkAccess::readAs(const QUrl& from, const QUrl& to)
{
    const QMutexLocker locker(&m_trust->lock);
    m_trust->readings.append({from, to});
}

// Only scheme, host and port change: http on loopback port 9000 with path /a?x=1 becomes the
// target's origin with /a?x=1. A URL that matches no reading comes back unchanged.
QUrl PinnedNetworkAccess::rewritten(const QUrl& url) const
{
    const QMutexLocker locker(&m_trust->lock);
    for (const auto& [from, to] : m_trust->readings) {
        if (!samePlace(url, from))
            continue;
        QUrl read = url;
        read.setScheme(to.scheme());
        read.setHost(to.host());
        read.setPort(to.port());
        return read;
    }
    return url;
}

bool PinnedNetworkAccess::isPinned(const QUrl& url) const
{
    const QMutexLocker locker(&m_trust->lock);
    return m_trust->pins.contains(placeOf(url));
}

bool PinnedNetworkAccess::accepts(const QUrl& url, const QSslCertificate& peer) const
{
    const QByteArray seen = peer.digest(QCryptographicHash::Sha256);
    const QMutexLocker locker(&m_trust->lock);
    // Recorded before judging, so seenFingerprint() also knows a certificate that was turned down.
    m_trust->seen.insert(placeOf(url), seen);
    const QByteArray pinned = m_trust->pins.value(placeOf(url));
    // A pin may be the full 32 bytes or a prefix of at least 15. The minimum matters because a
    // place without a pin yields an empty array, and every fingerprint starts with that.
    return !peer.isNull() && pinned.size() >= 15 && seen.startsWith(pinned);
}

QByteArray PinnedNetworkAccess::seenFingerprint(const QUrl& url) const
{
    const QMutexLocker locker(&m_trust->lock);
    return m_trust->seen.value(placeOf(url));
}

QString PinnedNetworkAccess::refusal(const QUrl& url, const QSslCertificate& peer) const
{
    QByteArray pinned;
    {
        // The lock is held just long enough to copy the pin, not while the message is built.
        const QMutexLocker locker(&m_trust->lock);
        pinned = m_trust->pins.value(placeOf(url));
    }
    return QStringLiteral("Refused to connect to %1: its certificate (%2) is not the one the pairing code names (%3). "
                          "It may not be the serving machine; if that machine's certificate was made again, join "
                          "again with its new pairing code.")
        .arg(placeOf(url), shortFingerprint(peer.digest(QCryptographicHash::Sha256)), shortFingerprint(pinned));
}

// Empty for a null reply and for one that ended for another reason.
QString PinnedNetworkAccess::refusalOf(const QNetworkReply* reply)
{
    return reply ? reply->property(refusalProperty).toString() : QString();
}

// Qt routes get, post and custom requests through this override, so the pin holds however a
// request is made.
QNetworkReply* PinnedNetworkAccess::createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data)
{
    QNetworkRequest sent = request;
    // Rewritten before the pin lookup, since a stored loopback link has no pin under its own
    // address.
    sent.setUrl(rewritten(request.url()));
    const QUrl url = sent.url();
    if (!isPinned(url))
        return QNetworkAccessManager::createRequest(operation, sent, data);
    // No authority is trusted there, so every certificate raises errors and is judged below
    // before anything is sent, even one an installed authority would vouch for.
    QSslConfiguration tls = sent.sslConfiguration();
    tls.setCaCertificates({});
    sent.setSslConfiguration(tls);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, sent, data);
    // A self-signed certificate always has errors: they are forgiven for the pinned one only.
    connect(reply, &QNetworkReply::sslErrors, reply, [this, reply, url](const QList<QSslError>&) {
        const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
        if (accepts(url, peer)) {
            // Has to happen while the signal is being delivered, hence the direct connection. If
            // the errors are not ignored, the reply fails by itself, so the refusal below needs no
            // abort().
            reply->ignoreSslErrors();
            return;
        }
        const QString why = refusal(url, peer);
        qWarning().noquote() << "🔒" << why;
        reply->setProperty(refusalProperty, why);
    }, Qt::DirectConnection);
    // Checked again once encrypted, before any byte of the request goes: a certificate some
    // authority vouches for raises no error, and is still not the paired one.
    connect(reply, &QNetworkReply::encrypted, reply, [this, reply, url] {
        const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
        if (accepts(url, peer))
            return;
        const QString why = refusal(url, peer);
        qWarning().noquote() << "🔒" << why;
        reply->setProperty(refusalProperty, why);
        // No error is pending at this point, so nothing else would stop the request. The reason is
        // set first, because abort() finishes the reply.
        reply->abort();
    }, Qt::DirectConnection);
    return reply;
}

// Call it before the socket is opened, as the TLS settings are read when connecting, and with the
// URL the socket will open, since no rewriting is done here. The handlers use this access, so it
// must outlive the socket.
void PinnedNetworkAccess::guard(QWebSocket& socket, const QUrl& url) const
{
    if (!isPinned(url))
        return;
    QWebSocket* guarded = &socket;
    QSslConfiguration tls = guarded->sslConfiguration();
    tls.setCaCertificates({});
    guarded->setSslConfiguration(tls);
    connect(guarded, &QWebSocket::sslErrors, guarded, [this, guarded, url](const QList<QSslError>&) {
        const QSslCertificate peer = guarded->sslConfiguration().peerCertificate();
        // A socket carries no refusal text: the reason goes to the log, and the errors left
        // standing end the connection.
        if (accepts(url, peer))
            guarded->ignoreSslErrors();
        else
            qWarning().noquote() << "🔒" << refusal(url, peer);
    });
    // Catches a certificate that raised no error, which the handler above never sees.
    connect(guarded, &QWebSocket::connected, guarded, [this, guarded, url] {
        const QSslCertificate peer = guarded->sslConfiguration().peerCertificate();
        if (accepts(url, peer))
            return;
        qWarning().noquote() << "🔒" << refusal(url, peer);
        guarded->abort();
    });
}
