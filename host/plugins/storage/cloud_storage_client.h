#pragma once
#include "core/platform/cloud_storage.h"

class IdentityService;

// Object storage over the storage REST calls of the cloud ("/v0/b/<bucket>/o"), carrying the
// signed-in user's ID token.
class CloudStorageClient final : public CloudStorage
{
    Q_OBJECT
public:
    CloudStorageClient(QString storageHost, QString bucket, HttpClient& http, IdentityService* identity,
                       QObject* parent = nullptr);

    // The service's address and bucket once a cloud started after this client was made runs.
    void useHost(QString storageHost, QString bucket);

    QCoro::Task<StorageMetadata> putData(QString path, QByteArray bytes, StorageMetadata metadata,
                                         HttpCallOptions options = {}) override;
    QCoro::Task<QString> getDownloadUrl(QString path) override;
    QCoro::Task<QByteArray> getData(QString path, qint64 maxSize) override;
    QCoro::Task<StorageMetadata> getMetadata(QString path) override;
    QCoro::Task<> deleteObject(QString path) override;

private:
    QString objectUrl(const QString& path) const;
    QCoro::Task<HttpResponse> send(QByteArray method, QString url, QByteArray body, HttpHeaders headers,
                                   HttpCallOptions options, QString path);
    QCoro::Task<QJsonObject> describe(QString path);

    QString m_storageHost;
    QString m_bucket;
    HttpClient& m_http;
    IdentityService* m_identity;
};
