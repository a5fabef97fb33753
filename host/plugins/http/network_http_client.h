#pragma once
#include "core/platform/http_client.h"

#include <QNetworkAccessManager>

// The HTTP client over Qt Network. Requests to this machine never go through a proxy.
class NetworkHttpClient final : public HttpClient
{
    Q_OBJECT
public:
    explicit NetworkHttpClient(QObject* parent = nullptr);

    QCoro::Task<HttpResponse> send(QByteArray method, HttpRequest request, HttpCallOptions options) override;

private:
    QNetworkAccessManager m_manager;
};
