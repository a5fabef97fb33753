#pragma once
#include "core/platform/http_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <stdexcept>

struct StorageMetadata
{
    QString fullPath;
    QString contentType;
    QString cacheControl;
    QVariantMap customMetadata;
    qint64 size = 0;
};

// A refusal or failure of the storage service, by the client's codes: "object-not-found",
// "unauthorized", "unauthenticated", "canceled", "invalid-argument", "retry-limit-exceeded"
// (no connection) and "unknown".
class StorageError : public std::runtime_error
{
public:
    StorageError(QString code, const QString& message)
        : std::runtime_error(message.toStdString()), m_code(std::move(code))
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// The cloud's object storage ("storage"), as the signed-in user.
class CloudStorage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Uploads the bytes with their content type, cache control and custom metadata; progress and
    // cancellation through `options`. Gives the stored object's metadata.
    virtual QCoro::Task<StorageMetadata> putData(QString path, QByteArray bytes, StorageMetadata metadata,
                                                 HttpCallOptions options = {}) = 0;
    // An address that reads the object without a sign-in.
    virtual QCoro::Task<QString> getDownloadUrl(QString path) = 0;
    // Fails when the object is larger than `maxSize`.
    virtual QCoro::Task<QByteArray> getData(QString path, qint64 maxSize) = 0;
    virtual QCoro::Task<StorageMetadata> getMetadata(QString path) = 0;
    virtual QCoro::Task<> deleteObject(QString path) = 0;
};
