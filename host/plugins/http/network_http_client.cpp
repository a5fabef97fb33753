#include "network_http_client.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>

NetworkHttpClient::NetworkHttpClient(QObject* parent) : HttpClient(parent) {}

QCoro::Task<HttpResponse> NetworkHttpClient::send(QByteArray method, HttpRequest request, HttpCallOptions options)
{
    if (!carriesCredentialsSafely(request))
        throw HttpTransportError(HttpTransportError::Kind::Refused,
                                 QStringLiteral("Credentials are sent to %1 only over HTTPS").arg(request.url.host()));
    if (options.cancellation && options.cancellation->isCancelled())
        throw HttpTransportError(HttpTransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

    QNetworkRequest networkRequest(request.url);
    for (const auto& [key, value] : request.headers)
        networkRequest.setRawHeader(key, value);
    auto* body = new QBuffer;
    body->setData(request.body);
    body->open(QIODevice::ReadOnly);
    QPointer<QNetworkReply> reply = m_manager.sendCustomRequest(networkRequest, method, body);
    body->setParent(reply);

    const auto cancelled = std::make_shared<bool>(false);
    if (options.cancellation) {
        options.cancellation->onCancel([reply, cancelled] {
            *cancelled = true;
            if (reply)
                reply->abort();
        });
    }
    if (options.progress) {
        const auto progress = options.progress;
        connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 done, qint64 total) { progress(done, total); });
        connect(reply, &QNetworkReply::downloadProgress, reply, [progress](qint64 done, qint64 total) { progress(done, total); });
    }
    if (options.onData) {
        const auto onData = options.onData;
        connect(reply, &QNetworkReply::readyRead, reply, [reply, onData] { onData(reply->readAll()); });
    }

    co_await qCoro(reply.data()).waitForFinished();
    if (options.cancellation)
        options.cancellation->onCancel(nullptr);
    std::unique_ptr<QNetworkReply> owned(reply.data());
    if (*cancelled)
        throw HttpTransportError(HttpTransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

    const QString refused = PinnedNetworkAccess::refusalOf(owned.get());
    if (!refused.isEmpty())
        throw HttpTransportError(HttpTransportError::Kind::Refused, refused);
    const QVariant status = owned->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw HttpTransportError(HttpTransportError::Kind::Network, owned->errorString());
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [key, value] : owned->rawHeaderPairs())
        response.headers.append({key, value});
    if (options.onData)
        options.onData(owned->readAll());
    else
        response.body = owned->readAll();
    co_return response;
}
