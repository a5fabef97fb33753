#pragma once
#include "server/cloud_request.h"

#include <QJsonObject>

// GET "/v1/pairing" on the TLS front: what a joining program needs to use this cloud (project,
// web API key, bucket, the certificate's whole fingerprint, the loopback origin its stored
// download links name). Asked for only over a connection whose certificate the pairing code
// already vouched for; nothing in it is a secret.
class PairingEndpoint final : public CloudEndpoint
{
public:
    explicit PairingEndpoint(QJsonObject facts) : m_facts(std::move(facts)) {}

    static constexpr auto path = "/v1/pairing";

    bool serves(const CloudRequest& request) const override { return request.path == QLatin1String(path); }
    QCoro::Task<CloudReply> handle(CloudRequest request) override;

private:
    QJsonObject m_facts;
};
