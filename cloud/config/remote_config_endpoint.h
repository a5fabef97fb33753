#pragma once
#include "server/cloud_request.h"

// Serves the remote configuration template (its JSON form, {"parameters": {"key":
// {"defaultValue": {"value": "..."}}}}, read from its file at every fetch) as a client fetch
// reads it: POST "/v1/projects/<project>/namespaces/firebase:fetch?key=" answers
// {"entries": {...}, "state": "UPDATE"}, or {"state": "NO_TEMPLATE"} when none is published.
class RemoteConfigEndpoint final : public CloudEndpoint
{
public:
    RemoteConfigEndpoint(QString projectId, QString webApiKey, QString templatePath);

    bool serves(const CloudRequest& request) const override;
    QCoro::Task<CloudReply> handle(CloudRequest request) override;

private:
    QString m_path;
    QString m_webApiKey;
    QString m_templatePath;
};
