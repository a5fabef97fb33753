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

private:
    CloudReply answer(const CloudRequest& request);

    QString m_bucket;
    ObjectStorage& m_storage;
    TokenCheck m_checkToken;
};
