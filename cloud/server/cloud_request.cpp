/*
 * Gives the services a request's headers and bearer token, builds JSON replies, and decides
 * whether a request carries a credential. carriesCredentials() looks through headers, then query,
 * then the body by its type, and stops at the first hit; JSON and CBOR bodies are walked by the
 * two holdsCredential() overloads. It judges by names, not values, so an empty password field
 * counts too.
 */
#include "server/cloud_request.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace {

bool namesCredential(const QString& name)
{
    // Kept in lower case, since the name is lowered before the lookup: "idToken" is found as
    // "idtoken". An entry with a capital would never match.
    static const QSet<QString> names{"token", "idtoken", "id_token", "access_token", "refreshtoken", "refresh_token",
                                     "password", "newpassword", "oldpassword", "key", "oobcode", "auth", "pin",
                                     "postbody", "secret", "grant_type"};
    return names.contains(name.toLower());
}

// Deeper than any body of the cloud's own nests; a body past it is taken for one that hides
// something.
constexpr int nestingLimit = 32;

// Checks the depth before the type, which bounds the recursion and makes even a plain value at
// depth 33 count as a credential. In {"user": {"Password": ""}} the key "user" passes at depth 0,
// and "Password" is hit at depth 1.
bool holdsCredential(const QJsonValue& value, int depth)
{
    if (depth > nestingLimit)
        return true;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [depth](const QJsonValue& item) { return holdsCredential(item, depth + 1); });
    }
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (namesCredential(it.key()) || holdsCredential(it.value(), depth + 1))
            return true;
    }
    return false;
}

// Same walk and limit as for JSON; a name added to namesCredential() serves both.
bool holdsCredential(const QCborValue& value, int depth)
{
    if (depth > nestingLimit)
        return true;
    if (value.isArray()) {
        const QCborArray array = value.toArray();
        return std::any_of(array.begin(), array.end(), [depth](const QCborValue& item) { return holdsCredential(item, depth + 1); });
    }
    if (!value.isMap())
        return false;
    const QCborMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (namesCredential(it.key().toString()) || holdsCredential(it.value(), depth + 1))
            return true;
    }
    return false;
}

}

QByteArray CloudRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<QString> CloudRequest::bearerToken() const
{
    // header() gives empty bytes for a missing header and for an empty one alike, so presence is
    // found on its own.
    bool present = false;
    for (const auto& [key, value] : headers)
        present = present || key.compare("Authorization", Qt::CaseInsensitive) == 0;
    if (!present)
        return std::nullopt;
    const QByteArray value = header("Authorization").trimmed();
    static const QByteArray scheme = QByteArrayLiteral("Bearer ");
    // "Bearer abc" yields "abc"; "Basic abc" and a bare "Bearer", which has lost its trailing
    // space to trimmed(), yield an empty token.
    if (!value.startsWith(scheme))
        return QString();
    return QString::fromLatin1(value.mid(scheme.size()).trimmed());
}

CloudReply CloudReply::error(int status, const QString& message)
{
    const QJsonObject error{{"code", status}, {"message", message}};
    return json(status, QJsonObject{{"error", error}});
}

CloudReply CloudReply::json(int status, const QJsonObject& body)
{
    return {status, QByteArrayLiteral("application/json; charset=utf-8"),
            QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

bool CloudRequest::carriesCredentials() const
{
    for (const auto& [key, value] : headers) {
        if (key.compare("Authorization", Qt::CaseInsensitive) == 0 || key.compare("Cookie", Qt::CaseInsensitive) == 0 ||
            key.compare("Proxy-Authorization", Qt::CaseInsensitive) == 0 || key.toLower().startsWith("x-firebase"))
            return true;
    }
    // Decoded first, so "pass%77ord" is compared as "password".
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (namesCredential(name))
            return true;
    }
    if (body.isEmpty())
        return false;
    const QByteArray type = header("Content-Type").toLower();
    if (type.startsWith("application/x-www-form-urlencoded")) {
        for (const auto& [name, value] : QUrlQuery(QString::fromUtf8(body)).queryItems(QUrl::FullyDecoded)) {
            if (namesCredential(name))
                return true;
        }
        return false;
    }
    if (type.startsWith("application/cbor"))
        return holdsCredential(QCborValue::fromCbor(body), 0);
    // Any other body is read as JSON when it is JSON, whatever it says it is.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // A body that is not JSON gives an empty document and so an empty object, in which no name is
    // found.
    return holdsCredential(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), 0);
}
