#pragma once
#include "server/cloud_request.h"
#include "storage/storage_rules.h"

#include <functional>
#include <optional>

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

    StorageEndpoint(QString bucket, ObjectStorage& storage, TokenCheck checkToken);

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;
    // An upload is of its own type, and only a token in a header, which a page of another site
    // cannot add, lets it be written.
    bool takesPageBodies(const CloudRequest&) const override { return true; }

private:
    CloudReply answer(const CloudRequest& request);

    QString m_bucket;
    ObjectStorage& m_storage;
    TokenCheck m_checkToken;
};
