#pragma once
#include "server/cloud_request.h"
#include "store/rules/store_caller.h"
#include "store/store_wire.h"

#include <functional>

class RuledStore;

// Serves the store of record's calls over HTTP, every one judged by the rules for the caller
// its bearer token names: POST "/v1/store/get", "/v1/store/query", "/v1/store/count" and
// "/v1/store/commit" with a CBOR body, answered in CBOR (cloud/store/README.md). A refusal or
// bad input changes nothing and gets {"error": {"code", "message"}}.
class StoreEndpoint final : public CloudEndpoint
{
public:
    // The caller a request's bearer token names; anonymous without one or when it fails.
    using CallerOf = std::function<StoreCaller(const std::optional<QString>& idToken)>;

    static constexpr qsizetype bodyLimitBytes = StoreWire::messageLimitBytes;

    StoreEndpoint(RuledStore& store, CallerOf callerOf);

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;

    // The HTTP status of an error code of the wire.
    static int statusOf(const QString& code);

private:
    QCoro::Task<CloudReply> answer(QString operation, StoreCaller caller, QByteArray body);

    RuledStore& m_store;
    CallerOf m_callerOf;
};
