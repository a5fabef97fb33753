#include "server/cloud_request.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

bool namesCredential(const QString& name)
{
    static const QSet<QString> names{"token", "idtoken", "id_token", "access_token", "refreshtoken", "refresh_token",
                                     "password", "newpassword", "oldpassword", "key", "oobcode", "auth", "pin",
                                     "postbody", "secret", "grant_type"};
    return names.contains(name.toLower());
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
    bool present = false;
    for (const auto& [key, value] : headers)
        present = present || key.compare("Authorization", Qt::CaseInsensitive) == 0;
    if (!present)
        return std::nullopt;
    const QByteArray value = header("Authorization").trimmed();
    static const QByteArray scheme = QByteArrayLiteral("Bearer ");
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
    if (type.startsWith("application/cbor")) {
        const QCborMap map = QCborValue::fromCbor(body).toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (namesCredential(it.key().toString()))
                return true;
        }
        return false;
    }
    // Any other body is read as JSON when it is JSON, whatever it says it is.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (namesCredential(it.key()))
            return true;
    }
    return false;
}
