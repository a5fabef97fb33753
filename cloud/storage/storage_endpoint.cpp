#include "storage/storage_endpoint.h"
#include "storage/object_storage.h"
#include "storage/storage_rules.h"

#include "core/data/db/timestamp.h"

#include <QUrl>

namespace {

const QString prefix = QStringLiteral("/v0/b/");

QJsonObject describe(const StoredObject& object)
{
    return {{"name", object.name},
            {"bucket", object.bucket},
            {"contentType", object.contentType},
            {"cacheControl", object.cacheControl},
            {"metadata", object.customMetadata},
            {"size", QString::number(object.size)},
            {"md5Hash", object.md5Hash},
            {"downloadTokens", object.downloadToken},
            {"timeCreated", Timestamp::fromMilliseconds(object.createdAtMs).toIsoString()},
            {"updated", Timestamp::fromMilliseconds(object.updatedAtMs).toIsoString()}};
}

}

StorageEndpoint::StorageEndpoint(QString bucket, ObjectStorage& storage, TokenCheck checkToken)
    : m_bucket(std::move(bucket)), m_storage(storage), m_checkToken(std::move(checkToken))
{
}

bool StorageEndpoint::serves(const CloudRequest& request) const
{
    return request.path.startsWith(prefix);
}

QCoro::Task<CloudReply> StorageEndpoint::handle(CloudRequest request)
{
    try {
        co_return answer(request);
    } catch (const StorageRefusal& refused) {
        co_return CloudReply::error(refused.status(), refused.message());
    }
}

CloudReply StorageEndpoint::answer(const CloudRequest& request)
{
    StorageRules::Caller caller;
    if (const std::optional<QString> token = request.bearerToken()) {
        const std::optional<StorageRules::Caller> verified = token->isEmpty() ? std::nullopt : m_checkToken(*token);
        if (!verified)
            return CloudReply::error(401, QStringLiteral("The ID token is not valid"));
        caller = *verified;
    }

    // "<bucket>/o" or "<bucket>/o/<encoded name>": the name is one segment, its slashes encoded.
    const QStringList segments = request.path.mid(prefix.size()).split(QLatin1Char('/'));
    if (segments.size() < 2 || segments.size() > 3 || segments[1] != QLatin1String("o") ||
        QUrl::fromPercentEncoding(segments[0].toUtf8()) != m_bucket)
        return CloudReply::error(404, QStringLiteral("Not found"));

    if (segments.size() == 2) {
        if (request.method != "POST")
            return CloudReply::error(405, QStringLiteral("Objects are uploaded with POST"));
        const QString name = request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        ObjectStorage::requireValidName(name);
        const QString contentType = QString::fromLatin1(request.header("Content-Type"));
        switch (StorageRules::mayWrite(name, caller, contentType, request.body)) {
        case StorageRules::Verdict::TooLarge:
            return CloudReply::error(413, QStringLiteral("Uploads here are at most %1 bytes").arg(StorageRules::maxUserUpload));
        case StorageRules::Verdict::Denied:
            return CloudReply::error(403, QStringLiteral("Permission denied."));
        case StorageRules::Verdict::Allowed:
            break;
        }
        QJsonObject metadata;
        static const QByteArray metaPrefix = QByteArrayLiteral("x-goog-meta-");
        // The prefix is matched in any case; the key after it is kept as sent ("imageHash").
        for (const auto& [key, value] : request.headers) {
            if (key.toLower().startsWith(metaPrefix))
                metadata.insert(QString::fromLatin1(key.mid(metaPrefix.size())), QString::fromUtf8(value));
        }
        const StoredObject stored = m_storage.put(m_bucket, name, request.body, contentType,
                                                  QString::fromLatin1(request.header("Cache-Control")), metadata);
        return CloudReply::json(200, describe(stored));
    }

    const QString name = QUrl::fromPercentEncoding(segments[2].toUtf8());
    ObjectStorage::requireValidName(name);
    if (request.method == "DELETE") {
        if (!StorageRules::mayDelete(name, caller))
            return CloudReply::error(403, QStringLiteral("Permission denied."));
        if (!m_storage.remove(m_bucket, name))
            return CloudReply::error(404, QStringLiteral("Not found"));
        return {204, {}, {}};
    }
    if (request.method != "GET")
        return CloudReply::error(405, QStringLiteral("Objects are read with GET and removed with DELETE"));

    const std::optional<StoredObject> object = m_storage.find(m_bucket, name);
    const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const bool byToken = object && !token.isEmpty() && token == object->downloadToken;
    if (!byToken && !StorageRules::mayRead(name, caller))
        return CloudReply::error(403, QStringLiteral("Permission denied."));
    if (!object)
        return CloudReply::error(404, QStringLiteral("Not found"));
    if (request.query.queryItemValue(QStringLiteral("alt")) == QLatin1String("media")) {
        CloudReply bytes{200, object->contentType.toUtf8(), {}};
        bytes.bodyFile = m_storage.bytesPath(*object);
        if (!object->cacheControl.isEmpty())
            bytes.headers.append({"Cache-Control", object->cacheControl.toUtf8()});
        return bytes;
    }
    return CloudReply::json(200, describe(*object));
}
