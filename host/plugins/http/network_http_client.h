#pragma once
#include "core/platform/http_client.h"
#include "pinned_network_access.h"

// The HTTP client over Qt Network. Requests to this machine never go through a proxy. A
// machine whose certificate is pinned (a joined local cloud) is reached only while it shows
// that certificate; otherwise the call fails as Refused, saying why.
class NetworkHttpClient final : public HttpClient
{
    Q_OBJECT
public:
    explicit NetworkHttpClient(QObject* parent = nullptr);

    QCoro::Task<HttpResponse> send(QByteArray method, HttpRequest request, HttpCallOptions options) override;

    PinnedNetworkAccess& access() { return m_manager; }

    // Ends every call under way as cancelled, at once, and every later one as it is made: the
    // program closes this before its logic goes, so what awaits a call resumes while its owners
    // still stand instead of when the manager's replies go after them.
    void close();

private:
    PinnedNetworkAccess m_manager;
    bool m_closed = false;
};
