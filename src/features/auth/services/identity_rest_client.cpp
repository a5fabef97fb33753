/*
 * Sends one JSON POST to the identity service under a time limit and hands back the raw status and
 * body. post() does not judge the status: callers do, and then read the body through object() or
 * refusalMessage().
 */
#include "features/auth/services/identity_rest_client.h"

#include "core/async/with_timeout.h"
#include "core/config/deployment_settings.h"
#include "core/platform/http_client.h"

#include <QJsonDocument>
#include <QUrl>
#include <stdexcept>

QJsonObject IdentityRestClient::Reply::object() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw std::runtime_error("The identity service's reply is not a JSON object");
    return document.object();
}

QString IdentityRestClient::Reply::refusalMessage() const
{
    // A missing level reads as an empty object or undefined value, so {"error":{}} ends in
    // "Unknown error". A body that is not a JSON object still throws, from object().
    const QJsonValue message = object().value(QLatin1String("error")).toObject().value(QLatin1String("message"));
    return message.isString() ? message.toString() : QStringLiteral("Unknown error");
}

IdentityRestClient::IdentityRestClient(HttpClient* http, const DeploymentSettings& deployment, Clock& clock)
    : m_http(http), m_deployment(deployment), m_clock(clock)
{
}

QCoro::Task<IdentityRestClient::Reply> IdentityRestClient::post(QString path, QJsonObject body) const
{
    if (!m_http)
        throw std::runtime_error("This build has no HTTP client for the identity service");
    const DeploymentSettings::Cloud& cloud = m_deployment.cloud;
    const QUrl url(cloud.identityHost + path + QString::fromLatin1(QUrl::toPercentEncoding(cloud.webApiKey)), QUrl::StrictMode);
    // Checked before anything is sent, since the body may carry a password: plain HTTP passes only
    // for a loopback host.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && !HttpClient::isLoopback(url)))
        throw std::runtime_error("The identity service's address is not a secure one");
    const HttpRequest request{url};
    HttpCallOptions options;
    // Each call gets its own token, so cancelling one request leaves others alone.
    options.cancellation = std::make_shared<HttpCancellation>();
    const std::shared_ptr<HttpCancellation> cancellation = options.cancellation;
    std::exception_ptr failure;
    HttpResponse response;
    try {
        response = co_await withTimeout(m_http->postJson(request, body, options), requestLimit, m_clock);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A call past its limit is stopped, not left to land later.
        cancellation->cancel();
        std::rethrow_exception(failure);
    }
    co_return Reply{response.status, response.body};
}
