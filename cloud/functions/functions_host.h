#pragma once
#include "functions/function_registry.h"
#include "server/cloud_request.h"

#include <optional>

// Serves POST "/functions/<region>/<name>" with {"data": ...}, answering {"result": ...}, or
// {"error": {"status", "message"}} with the status's HTTP code. A bearer token is checked before
// anything else, whatever the name: one that does not pass is a 401. Without one the handler
// sees an anonymous caller.
class FunctionsHost final : public CloudEndpoint
{
public:
    // The caller an ID token names; none when it is malformed, foreign, expired or revoked.
    using TokenCheck = std::function<std::optional<FunctionCaller>(const QString& idToken)>;

    FunctionsHost(QString region, const FunctionRegistry& registry, TokenCheck checkToken, FunctionAuthority authority);

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;

    static CloudReply errorReply(const QString& status, const QString& message);

private:
    QString m_region;
    const FunctionRegistry& m_registry;
    TokenCheck m_checkToken;
    FunctionAuthority m_authority;
};
