#include "cloud_storage_client.h"

#include "core/platform/identity_service.h"

#include <QJsonDocument>
#include <QUrl>
#include <exception>
#include <memory>

namespace {

StorageMetadata metadataOf(const QJsonObject& object)
{
    return {object.value("name").toString(), object.value("contentType").toString(),
            object.value("cacheControl").toString(), object.value("metadata").toObject().toVariantMap(),
            object.value("size").toString().toLongLong()};
}

StorageError errorFor(int status, const QString& path)
{
    switch (status) {
    case 401:
        return StorageError(QStringLiteral("unauthenticated"), QStringLiteral("Sign in again to reach %1").arg(path));
    case 403:
        return StorageError(QStringLiteral("unauthorized"), QStringLiteral("Not allowed to reach %1").arg(path));
    case 404:
        return StorageError(QStringLiteral("object-not-found"), QStringLiteral("No object at %1").arg(path));
    case 400:
    case 413:
        return StorageError(QStringLiteral("invalid-argument"), QStringLiteral("The storage refused %1").arg(path));
    default:
        return StorageError(QStringLiteral("unknown"), QStringLiteral("The storage answered %1 for %2").arg(status).arg(path));
    }
}

}

CloudStorageClient::CloudStorageClient(QString storageHost, QString bucket, HttpClient& http,
                                       IdentityService* identity, QObject* parent)
    : CloudStorage(parent), m_storageHost(std::move(storageHost)), m_bucket(std::move(bucket)), m_http(http),
      m_identity(identity)
{
}

void CloudStorageClient::useHost(QString storageHost, QString bucket)
{
    m_storageHost = std::move(storageHost);
    m_bucket = std::move(bucket);
}

QString CloudStorageClient::objectUrl(const QString& path) const
{
    return m_storageHost + QStringLiteral("/v0/b/") + QString::fromLatin1(QUrl::toPercentEncoding(m_bucket)) +
           QStringLiteral("/o/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QCoro::Task<HttpResponse> CloudStorageClient::send(QByteArray method, QString url, QByteArray body, HttpHeaders headers,
                                                   HttpCallOptions options, QString path)
{
    if (m_identity && m_identity->currentUser()) {
        const QString token = co_await m_identity->idToken(false);
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    try {
        const HttpRequest request{QUrl(url, QUrl::StrictMode), headers, body};
        const HttpResponse response = co_await m_http.send(method, request, options);
        if (response.status / 100 != 2)
            throw errorFor(response.status, path);
        co_return response;
    } catch (const HttpTransportError& error) {
        if (error.kind() == HttpTransportError::Kind::Cancelled)
            throw StorageError(QStringLiteral("canceled"), QStringLiteral("The transfer of %1 was cancelled").arg(path));
        throw StorageError(QStringLiteral("retry-limit-exceeded"), QString::fromUtf8(error.what()));
    }
}

QCoro::Task<StorageMetadata> CloudStorageClient::putData(QString path, QByteArray bytes, StorageMetadata metadata,
                                                         HttpCallOptions options)
{
    HttpHeaders headers{{"Content-Type", metadata.contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream")
                                                                        : metadata.contentType.toUtf8()}};
    if (!metadata.cacheControl.isEmpty())
        headers.append({"Cache-Control", metadata.cacheControl.toUtf8()});
    for (auto it = metadata.customMetadata.constBegin(); it != metadata.customMetadata.constEnd(); ++it)
        headers.append({"X-Goog-Meta-" + it.key().toUtf8(), it.value().toString().toUtf8()});
    const QString url = m_storageHost + QStringLiteral("/v0/b/") + QString::fromLatin1(QUrl::toPercentEncoding(m_bucket)) +
                        QStringLiteral("/o?name=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    const HttpResponse response = co_await send("POST", url, bytes, headers, options, path);
    co_return metadataOf(QJsonDocument::fromJson(response.body).object());
}

QCoro::Task<QJsonObject> CloudStorageClient::describe(QString path)
{
    const HttpResponse response = co_await send("GET", objectUrl(path), {}, {}, {}, path);
    co_return QJsonDocument::fromJson(response.body).object();
}

QCoro::Task<QString> CloudStorageClient::getDownloadUrl(QString path)
{
    const QJsonObject object = co_await describe(path);
    const QString token = object.value("downloadTokens").toString().section(QLatin1Char(','), 0, 0);
    co_return objectUrl(path) + QStringLiteral("?alt=media&token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

QCoro::Task<QByteArray> CloudStorageClient::getData(QString path, qint64 maxSize)
{
    // Counted as it arrives and cut at the limit, so an object larger than the caller takes is
    // never held whole.
    const auto received = std::make_shared<QByteArray>();
    const auto tooLarge = std::make_shared<bool>(false);
    HttpCallOptions options;
    options.cancellation = std::make_shared<HttpCancellation>();
    options.onData = [received, tooLarge, cancellation = options.cancellation, maxSize](const QByteArray& chunk) {
        if (*tooLarge)
            return;
        if (received->size() + chunk.size() > maxSize) {
            *tooLarge = true;
            received->clear();
            cancellation->cancel();
            return;
        }
        received->append(chunk);
    };
    std::exception_ptr failure;
    try {
        co_await send("GET", objectUrl(path) + QStringLiteral("?alt=media"), {}, {}, options, path);
    } catch (const StorageError&) {
        failure = std::current_exception();
    }
    if (*tooLarge)
        throw StorageError(QStringLiteral("download-size-exceeded"),
                           QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxSize));
    if (failure)
        std::rethrow_exception(failure);
    co_return QByteArray(*received);
}

QCoro::Task<StorageMetadata> CloudStorageClient::getMetadata(QString path)
{
    const QJsonObject object = co_await describe(path);
    co_return metadataOf(object);
}

QCoro::Task<> CloudStorageClient::deleteObject(QString path)
{
    co_await send("DELETE", objectUrl(path), {}, {}, {}, path);
}
