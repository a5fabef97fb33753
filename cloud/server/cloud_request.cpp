#include "server/cloud_request.h"

#include <QJsonDocument>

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
