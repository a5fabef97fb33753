/*
 * Carries one HTTP exchange per send() call, suspending the coroutine until its reply finishes or
 * is destroyed. Meanwhile the reply's signals feed the progress, status and data callbacks. On
 * resuming, send() sorts the outcome in order: cancelled, certificate refused, no HTTP answer,
 * response. A status such as 404 is a response, not an exception. close() ends the waits by
 * destroying the replies, which are children of m_manager.
 */
#include "network_http_client.h"

#include "core/async/completion.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QPointer>

NetworkHttpClient::NetworkHttpClient(QObject* parent) : HttpClient(parent) {}

void NetworkHttpClient::close()
{
    // Set first, so that a call made by code resumed in the loop below is turned away at its
    // start.
    m_closed = true;
    // A reply's going resumes its call (see send); what that resumes may end other replies.
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply* reply : m_manager.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        replies.append(reply);
    for (const QPointer<QNetworkReply>& reply : replies) {
        if (reply) {
            // abort() alone would leave the wait to a queued signal; deleting the reply fires
            // destroyed here. Handlers run by abort() may have deleted it already, and deleting
            // null does nothing.
            reply->abort();
            delete reply.data();
        }
    }
}

QCoro::Task<HttpResponse> NetworkHttpClient::send(QByteArray method, HttpRequest request, HttpCallOptions options)
{
    if (!carriesCredentialsSafely(request))
        throw HttpTransportError(HttpTransportError::Kind::Refused,
                                 QStringLiteral("Credentials are sent to %1 only over HTTPS").arg(request.url.host()));
    if (m_closed || (options.cancellation && options.cancellation->isCancelled()))
        throw HttpTransportError(HttpTransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

    QNetworkRequest networkRequest(request.url);
    for (const auto& [key, value] : request.headers)
        networkRequest.setRawHeader(key, value);
    // The reply reads the body while uploading, so the buffer must live as long as the reply. It
    // is parented once the reply exists and goes with it.
    auto* body = new QBuffer;
    body->setData(request.body);
    body->open(QIODevice::ReadOnly);
    QPointer<QNetworkReply> reply = m_manager.sendCustomRequest(networkRequest, method, body);
    body->setParent(reply);

    // An aborted reply finishes like a failed one; this flag tells them apart. It is shared with
    // the callback, which may outlive this frame.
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
    if (options.onStatus) {
        const auto onStatus = options.onStatus;
        // Metadata can change more than once in a reply, but the status is told once. A length of
        // -1 means the server gave none.
        auto told = std::make_shared<bool>(false);
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, onStatus, told] {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (*told || !status.isValid())
                return;
            *told = true;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            onStatus(status.toInt(), length.isValid() ? length.toLongLong() : -1);
        });
    }
    if (options.onData) {
        const auto onData = options.onData;
        connect(reply, &QNetworkReply::readyRead, reply, [reply, onData] { onData(reply->readAll()); });
    }

    // A reply also ends when it goes with this client's manager: a wait for its finished signal
    // alone would then never resume, and the frames awaiting the call would never be freed.
    Completion ended;
    // Queued, so the coroutine does not resume inside the reply's own signal and may delete the
    // reply. If the reply is deleted first, the queued call is dropped with it, and the destroyed
    // handler ends the wait instead.
    connect(reply, &QNetworkReply::finished, reply, [ended]() mutable { ended.finish(); }, Qt::QueuedConnection);
    connect(reply, &QObject::destroyed, [ended]() mutable { ended.finish(); });
    if (!reply->isFinished())
        co_await ended.wait();
    if (options.cancellation)
        options.cancellation->onCancel(nullptr);
    if (!reply)
        throw HttpTransportError(HttpTransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));
    // From here the reply is freed on every way out, thrown errors included.
    std::unique_ptr<QNetworkReply> owned(reply.data());
    if (*cancelled)
        throw HttpTransportError(HttpTransportError::Kind::Cancelled, QStringLiteral("Request cancelled"));

    // Checked before the status: a refused handshake has none and would otherwise be reported as a
    // plain network failure.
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
    // Hands over what arrived after the last readyRead, possibly nothing. With onData set, the
    // response's body stays empty.
    if (options.onData)
        options.onData(owned->readAll());
    else
        response.body = owned->readAll();
    co_return response;
}
