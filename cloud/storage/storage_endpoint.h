#pragma once
#include "server/cloud_request.h"
#include "storage/storage_rules.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class ObjectStorage;

// The storage REST surface: POST "/v0/b/<bucket>/o?name=<object>" with the bytes (content type,
// "Cache-Control" and "X-Goog-Meta-*" headers), GET and DELETE on "/v0/b/<bucket>/o/<encoded
// name>", the bytes with "?alt=media" (and the object's token, which is what a download URL
// carries). A bearer token is checked first; the rules decide the rest. A refused upload keeps
// nothing.
class StorageEndpoint final : public CloudEndpoint
{
public:
    // The uid an ID token names; none when it does not pass.
    using TokenCheck = std::function<std::optional<StorageRules::Caller>(const QString& idToken)>;

    // A read or an upload of an object whose rule reads the store, as the rule is asked it.
    struct JudgedAccess
    {
        QString name;
        StorageRules::Caller caller;
        bool upload = false;
        QString contentType;          // an upload's
        QByteArray bytes;             // an upload's
        QJsonObject customMetadata;   // an upload's
        bool exists = false;          // whether the object is stored already
    };
    // Whether the access may go ahead; its own reads of the store may wait.
    using Judge = std::function<QCoro::Task<bool>(JudgedAccess access)>;

    StorageEndpoint(QString bucket, ObjectStorage& storage, TokenCheck checkToken);

    // Objects whose names start with `prefix` are judged by `judge` instead of the rules on
    // the name: read and uploaded only as it allows, never by a download link, never deleted.
    void judgeBy(QString prefix, Judge judge);

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;
    // An upload is of its own type, and only a token in a header, which a page of another site
    // cannot add, lets it be written.
    bool takesPageBodies(const CloudRequest&) const override { return true; }

private:
    // The request's caller, or the reply refusing its token.
    std::variant<StorageRules::Caller, CloudReply> callerOf(const CloudRequest& request) const;
    // For an object under a judged prefix, whether its judge lets the request through; none
    // for every other request (and one whose token the answer refuses).
    QCoro::Task<std::optional<bool>> judged(const CloudRequest& request);
    CloudReply answer(const CloudRequest& request, std::optional<bool> judgedAllowed);

    std::vector<std::pair<QString, Judge>> m_judges;

    QString m_bucket;
    ObjectStorage& m_storage;
    TokenCheck m_checkToken;
};
