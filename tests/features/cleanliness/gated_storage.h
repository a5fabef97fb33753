#pragma once
#include "core/platform/cloud_storage.h"

#include <functional>
#include <optional>

// The app's storage client with a gate in front: a metadata read can be refused as
// "unauthorized" (after a step the test gives, such as another device finishing the upload),
// a put can be swallowed (stored nowhere, so nothing confirms it), and the digest an object
// reports can be replaced.
class GatedStorage final : public CloudStorage
{
public:
    explicit GatedStorage(CloudStorage& inner) : m_inner(inner) {}

    bool refuseMetadata = false;
    std::function<QCoro::Task<>()> beforeRefusal;
    bool swallowPuts = false;
    std::optional<QString> reportedDigest;
    int puts = 0;

    QCoro::Task<StorageMetadata> putData(QString path, QByteArray bytes, StorageMetadata metadata,
                                         HttpCallOptions options = {}) override
    {
        ++puts;
        if (swallowPuts)
            co_return metadata;
        co_return co_await m_inner.putData(std::move(path), std::move(bytes), std::move(metadata), std::move(options));
    }
    QCoro::Task<QString> getDownloadUrl(QString path) override { return m_inner.getDownloadUrl(std::move(path)); }
    QCoro::Task<QByteArray> getData(QString path, qint64 maxSize) override
    {
        return m_inner.getData(std::move(path), maxSize);
    }
    QCoro::Task<StorageMetadata> getMetadata(QString path) override
    {
        if (refuseMetadata) {
            if (beforeRefusal)
                co_await beforeRefusal();
            throw StorageError(QStringLiteral("unauthorized"), QStringLiteral("User is not authorized to perform the desired action."));
        }
        StorageMetadata metadata = co_await m_inner.getMetadata(std::move(path));
        if (reportedDigest)
            metadata.customMetadata.insert(QStringLiteral("imageHash"), *reportedDigest);
        co_return metadata;
    }
    QCoro::Task<> deleteObject(QString path) override { return m_inner.deleteObject(std::move(path)); }

private:
    CloudStorage& m_inner;
};
