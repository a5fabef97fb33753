#include "core/platform/http_client.h"

#include <QHostAddress>
#include <QJsonDocument>

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpTransportError::HttpTransportError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind)
{
}

void HttpCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (auto listener = std::exchange(m_listener, nullptr))
        listener();
}

void HttpCancellation::onCancel(std::function<void()> listener)
{
    if (m_cancelled) {
        if (listener)
            listener();
        return;
    }
    m_listener = std::move(listener);
}

QCoro::Task<HttpResponse> HttpClient::get(HttpRequest request, HttpCallOptions options)
{
    return send(QByteArrayLiteral("GET"), std::move(request), std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::post(HttpRequest request, HttpCallOptions options)
{
    return send(QByteArrayLiteral("POST"), std::move(request), std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::postJson(HttpRequest request, const QJsonObject& body, HttpCallOptions options)
{
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return post(std::move(request), std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::getStreamed(HttpRequest request, std::function<void(const QByteArray&)> onData,
                                                  HttpCallOptions options)
{
    options.onData = std::move(onData);
    return get(std::move(request), std::move(options));
}

bool HttpClient::isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool HttpClient::carriesCredentialsSafely(const HttpRequest& request)
{
    for (const auto& [key, value] : request.headers) {
        if (key.compare("Authorization", Qt::CaseInsensitive) == 0)
            return request.url.scheme() == QLatin1String("https") || isLoopback(request.url);
    }
    return true;
}
