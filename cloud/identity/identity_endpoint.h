#pragma once
#include "server/cloud_request.h"

class LocalIdentity;

// The identity REST surface: POST "/v1/accounts:<operation>?key=" and "/v1/token?key=" with
// JSON bodies, answering as the hosted service does ("idToken", "refreshToken", "expiresIn",
// "localId"; errors {"error": {"code", "message"}}), and the action page of the links the
// outbox carries ("/__/auth/action").
class IdentityEndpoint final : public CloudEndpoint
{
public:
    explicit IdentityEndpoint(LocalIdentity& identity);

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;
    // The action page's own forms.
    bool takesPageBodies(const CloudRequest& request) const override;

    static CloudReply refusal(int status, const QString& message);

private:
    QCoro::Task<CloudReply> accounts(QString operation, QJsonObject body, QString client);
    CloudReply token(const CloudRequest& request);
    QCoro::Task<CloudReply> actionPage(CloudRequest request);

    LocalIdentity& m_identity;
};
