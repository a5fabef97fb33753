/*
 * Turns a pairing code into a pinned connection and keeps the result as JSON between runs. join()
 * pins the fingerprint part the code carries, asks the machine for its facts over that connection,
 * then pins the full fingerprint it saw. It does not save anything: the caller does that with
 * keepIn(). After keptIn() the caller must apply trustIn(), since loading alone pins nothing.
 */
#include "joined_cloud.h"
#include "network_http_client.h"
#include "pinned_network_access.h"

#include "core/config/pairing_code.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

void JoinedCloud::trustIn(PinnedNetworkAccess& access) const
{
    // Replaces an earlier pin for the same host and port, which is how the full fingerprint takes
    // over from the code's shorter one.
    access.pin(origin.host(), quint16(origin.port()), fingerprint);
    if (loopbackOrigin.isValid())
        access.readAs(loopbackOrigin, origin);
}

QString JoinedCloud::filePath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("joined_cloud.json"));
}

std::optional<JoinedCloud> JoinedCloud::keptIn(const QString& dataFolder)
{
    QFile file(filePath(dataFolder));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw JoinError(QStringLiteral("Cannot read %1").arg(file.fileName()));
    // Broken JSON gives an empty object, so the fields come out empty and the check below rejects
    // them.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    JoinedCloud joined{QUrl(json.value("origin").toString()),
                       QByteArray::fromHex(json.value("fingerprint").toString().toLatin1()),
                       json.value("projectId").toString(),
                       json.value("webApiKey").toString(),
                       json.value("storageBucket").toString(),
                       QUrl(json.value("loopbackOrigin").toString()),
                       json.value("guestOrigin").toString()};
    // The port must be written out, since port() is -1 for a URL without one, https included. A
    // SHA-256 fingerprint has 32 bytes, so a shortened one is not accepted here.
    if (joined.origin.scheme() != QLatin1String("https") || joined.origin.port() <= 0 || joined.fingerprint.size() != 32)
        throw JoinError(QStringLiteral("%1 does not name a served store; remove it or join again").arg(file.fileName()));
    return joined;
}

void JoinedCloud::keepIn(const QString& dataFolder) const
{
    // The fingerprint is stored as hex, 64 characters for its 32 bytes, which keptIn() turns back.
    const QJsonObject json{{"origin", origin.toString()},
                           {"fingerprint", QString::fromLatin1(fingerprint.toHex())},
                           {"projectId", projectId},
                           {"webApiKey", webApiKey},
                           {"storageBucket", storageBucket},
                           {"loopbackOrigin", loopbackOrigin.toString()},
                           {"guestOrigin", guestOrigin}};
    QDir().mkpath(dataFolder);
    // The file is swapped in at commit(), so a write that fails halfway leaves the earlier pairing
    // readable.
    QSaveFile file(filePath(dataFolder));
    const QByteArray bytes = QJsonDocument(json).toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw JoinError(QStringLiteral("Cannot keep the joined store in %1").arg(file.fileName()));
}

// Only the file goes: pins already given to a PinnedNetworkAccess stay in force.
void JoinedCloud::leave(const QString& dataFolder)
{
    QFile::remove(filePath(dataFolder));
}

QCoro::Task<JoinedCloud> JoinedCloud::join(QString code, NetworkHttpClient& http)
{
    const std::optional<PairingCode> pairing = PairingCode::parse(code);
    if (!pairing)
        throw JoinError(QStringLiteral("That is not a pairing code. It looks like 192.168.1.20:53117/K7QW-M3XD-PLAC-"
                                       "Z2TH-V8EN-4RTY and is shown on the serving machine."));
    const QUrl origin(pairing->origin());
    // Must come before the request, because the access looks for a pin when the request is
    // created; without one the ordinary certificate rules would apply.
    http.access().pin(pairing->host, pairing->port, pairing->fingerprintPrefix);
    HttpRequest request{origin.resolved(QUrl(QStringLiteral("/v1/pairing")))};
    std::optional<HttpResponse> response;
    try {
        response = co_await http.get(request);
    } catch (const HttpTransportError& error) {
        // A refusal already explains itself in full; other failures get the address and some
        // advice added.
        if (error.kind() == HttpTransportError::Kind::Refused)
            throw JoinError(QString::fromUtf8(error.what()));
        throw JoinError(QStringLiteral("Could not reach %1 (%2). Check that the serving machine is on, open to the "
                                       "network, and that the code is the one it shows now.")
                            .arg(origin.authority(), QString::fromUtf8(error.what())));
    }
    const QJsonObject facts = QJsonDocument::fromJson(response->body).object();
    // What the connection showed is what gets pinned; the machine's own word must agree with it.
    const QByteArray seen = http.access().seenFingerprint(origin);
    // The access recorded the certificate during the handshake of the request above, so seen is
    // what that connection showed. A body that is not JSON has no fingerprint and fails here too.
    if (response->status != 200 || !pairing->names(seen) ||
        QByteArray::fromHex(facts.value("fingerprint").toString().toLatin1()) != seen)
        throw JoinError(QStringLiteral("%1 did not answer as a served store (status %2). Check the pairing code.")
                            .arg(origin.authority()).arg(response->status));
    JoinedCloud joined{origin,
                       seen,
                       facts.value("projectId").toString(),
                       facts.value("webApiKey").toString(),
                       facts.value("storageBucket").toString(),
                       QUrl(facts.value("loopbackOrigin").toString()),
                       facts.value("guestOrigin").toString()};
    joined.trustIn(http.access());
    co_return joined;
}
