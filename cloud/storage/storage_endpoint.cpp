/*
 * Answers REST requests for stored objects: uploads, descriptions, downloads and deletes. Each
 * request first goes through `judged`, which may wait on an asynchronous judge registered for the
 * object's name prefix. Its optional result goes to `answer`, which checks the path, applies that
 * decision or the fixed rules, and only then changes the store. An empty optional leaves the
 * decision to the fixed rules. Refusals thrown on the way become error replies in `handle`.
 */
#include "storage/storage_endpoint.h"
#include "storage/object_storage.h"
#include "storage/storage_rules.h"

#include "core/data/db/timestamp.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString prefix = QStringLiteral("/v0/b/");

// The size goes out as a decimal string because JSON numbers are commonly read as doubles, which
// hold whole numbers exactly only up to 2^53.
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

// The "X-Goog-Meta-*" headers: the prefix matched in any case, the key after it kept as sent
// ("imageHash").
QJsonObject customMetadataOf(const CloudRequest& request)
{
    QJsonObject metadata;
    static const QByteArray metaPrefix = QByteArrayLiteral("x-goog-meta-");
    for (const auto& [key, value] : request.headers) {
        // A header "X-Goog-Meta-imageHash: ab" becomes {"imageHash": "ab"}. Of two headers spelled
        // the same the later one stays, while keys that differ only in case are kept apart.
        if (key.toLower().startsWith(metaPrefix))
            metadata.insert(QString::fromLatin1(key.mid(metaPrefix.size())), QString::fromUtf8(value));
    }
    return metadata;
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

// Judges are tried in the order they were added and the first matching prefix wins, so a narrower
// prefix must come before a wider one. Add them before requests are served: a waiting judge was
// started from an element of this vector, which may move when it grows.
void StorageEndpoint::judgeBy(QString prefix, Judge judge)
{
    m_judges.emplace_back(std::move(prefix), std::move(judge));
}

// The request is taken by value so that it lives in this coroutine's frame while a judge waits;
// `judged` holds only a reference to it.
QCoro::Task<CloudReply> StorageEndpoint::handle(CloudRequest request)
{
    try {
        const std::optional<bool> allowed = co_await judged(request);
        co_return answer(request, allowed);
    } catch (const StorageRefusal& refused) {
        co_return CloudReply::error(refused.status(), refused.message());
    }
}

// No token gives a caller with an empty uid, which the rules treat as nobody. A token that is
// empty or does not verify gives a 401 instead of falling back to nobody.
std::variant<StorageRules::Caller, CloudReply> StorageEndpoint::callerOf(const CloudRequest& request) const
{
    StorageRules::Caller caller;
    if (const std::optional<QString> token = request.bearerToken()) {
        const std::optional<StorageRules::Caller> verified = token->isEmpty() ? std::nullopt : m_checkToken(*token);
        if (!verified)
            return CloudReply::error(401, QStringLiteral("The ID token is not valid"));
        caller = *verified;
    }
    return caller;
}

QCoro::Task<std::optional<bool>> StorageEndpoint::judged(const CloudRequest& request)
{
    const QStringList segments = request.path.mid(prefix.size()).split(QLatin1Char('/'));
    if (segments.size() < 2 || segments.size() > 3)
        co_return std::nullopt;
    const bool upload = segments.size() == 2;
    if (upload && request.method != "POST")
        co_return std::nullopt;
    const QString name = upload ? request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded)
                                : QUrl::fromPercentEncoding(segments[2].toUtf8());
    const auto judge = std::find_if(m_judges.begin(), m_judges.end(),
                                    [&](const auto& entry) { return name.startsWith(entry.first); });
    if (judge == m_judges.end())
        co_return std::nullopt;
    // Checked before the judge sees the name: "a/../b" starts with "a/" but must not be judged as
    // if it lay there. The throw becomes a 400 in `handle`.
    ObjectStorage::requireValidName(name);
    // This is a decision of false, not an empty optional, which would hand the delete to the fixed
    // rules.
    if (request.method == "DELETE")
        co_return false;
    const auto caller = callerOf(request);
    if (!std::holds_alternative<StorageRules::Caller>(caller))
        co_return std::nullopt;
    // Whether the object exists is a snapshot that may be outdated once the judge has waited, so
    // `answer` looks again before it writes.
    JudgedAccess access{name, std::get<StorageRules::Caller>(caller), upload, {}, {}, {},
                        m_storage.find(m_bucket, name).has_value()};
    if (upload) {
        access.contentType = QString::fromLatin1(request.header("Content-Type"));
        access.bytes = request.body;
        access.customMetadata = customMetadataOf(request);
    }
    co_return co_await judge->second(std::move(access));
}

CloudReply StorageEndpoint::answer(const CloudRequest& request, std::optional<bool> judgedAllowed)
{
    const auto verified = callerOf(request);
    if (!std::holds_alternative<StorageRules::Caller>(verified))
        return std::get<CloudReply>(verified);
    const StorageRules::Caller caller = std::get<StorageRules::Caller>(verified);

    // "<bucket>/o" or "<bucket>/o/<encoded name>": the name is one segment, its slashes encoded.
    const QStringList segments = request.path.mid(prefix.size()).split(QLatin1Char('/'));
    // "/v0/b/main/o/users%2Fu1%2Fa.png" splits into "main", "o" and "users%2Fu1%2Fa.png"; with
    // plain slashes there would be five segments and a 404.
    if (segments.size() < 2 || segments.size() > 3 || segments[1] != QLatin1String("o") ||
        QUrl::fromPercentEncoding(segments[0].toUtf8()) != m_bucket)
        return CloudReply::error(404, QStringLiteral("Not found"));

    if (segments.size() == 2) {
        if (request.method != "POST")
            return CloudReply::error(405, QStringLiteral("Objects are uploaded with POST"));
        const QString name = request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        ObjectStorage::requireValidName(name);
        const QString contentType = QString::fromLatin1(request.header("Content-Type"));
        // A judged object is written once: one judged while another upload of it waited for
        // its judge is refused here, where nothing waits between the look and the write.
        const bool judgedWrite = judgedAllowed && *judgedAllowed && !m_storage.find(m_bucket, name);
        // With a judge's decision `mayWrite` is not called, so its size and image checks do not
        // apply; the judge was given the bytes and the content type to check for itself.
        const StorageRules::Verdict verdict =
            judgedAllowed ? (judgedWrite ? StorageRules::Verdict::Allowed : StorageRules::Verdict::Denied)
                          : StorageRules::mayWrite(name, caller, contentType, request.body);
        switch (verdict) {
        case StorageRules::Verdict::TooLarge:
            return CloudReply::error(413, QStringLiteral("Uploads here are at most %1 bytes").arg(StorageRules::maxUserUpload));
        case StorageRules::Verdict::Denied:
            return CloudReply::error(403, QStringLiteral("Permission denied."));
        case StorageRules::Verdict::Allowed:
            break;
        }
        const StoredObject stored = m_storage.put(m_bucket, name, request.body, contentType,
                                                  QString::fromLatin1(request.header("Cache-Control")),
                                                  customMetadataOf(request));
        return CloudReply::json(200, describe(stored));
    }

    const QString name = QUrl::fromPercentEncoding(segments[2].toUtf8());
    ObjectStorage::requireValidName(name);
    if (request.method == "DELETE") {
        // A judge's prefix refuses the delete whatever value the optional holds. Permission comes
        // before the removal, so a caller without it gets 403 whether or not the object exists.
        if (judgedAllowed || !StorageRules::mayDelete(name, caller))
            return CloudReply::error(403, QStringLiteral("Permission denied."));
        if (!m_storage.remove(m_bucket, name))
            return CloudReply::error(404, QStringLiteral("Not found"));
        return {204, {}, {}};
    }
    if (request.method != "GET")
        return CloudReply::error(405, QStringLiteral("Objects are read with GET and removed with DELETE"));

    const std::optional<StoredObject> object = m_storage.find(m_bucket, name);
    const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    // A judged object is read only as its judge allows, never by its download link.
    const bool byToken = !judgedAllowed && object && !token.isEmpty() && token == object->downloadToken;
    // A judge's decision stands alone; otherwise a matching token or the rules suffice. A missing
    // object matches no token, so a caller without read permission gets 403 for it, not 404.
    if (judgedAllowed ? !*judgedAllowed : (!byToken && !StorageRules::mayRead(name, caller)))
        return CloudReply::error(403, QStringLiteral("Permission denied."));
    if (!object)
        return CloudReply::error(404, QStringLiteral("Not found"));
    if (request.query.queryItemValue(QStringLiteral("alt")) == QLatin1String("media")) {
        CloudReply bytes{200, object->contentType.toUtf8(), {}};
        // Only the file's path is handed over, so the bytes are not loaded here.
        bytes.bodyFile = m_storage.bytesPath(*object);
        if (!object->cacheControl.isEmpty())
            bytes.headers.append({"Cache-Control", object->cacheControl.toUtf8()});
        return bytes;
    }
    return CloudReply::json(200, describe(*object));
}
