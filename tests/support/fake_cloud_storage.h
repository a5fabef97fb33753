/*
 * Keeps stored objects in a map by path and every upload attempt in a list. An upload is recorded
 * first, then may stall, then may fail, and only then is stored, where the address, data, metadata
 * and delete calls find it. Stalled uploads and address requests wait on one shared completion,
 * which release() finishes for all of them.
 */
#pragma once
#include "core/async/completion.h"
#include "core/platform/cloud_storage.h"

#include <QHash>
#include <QList>

// Object storage in memory. Uploads can be made to fail (`failures` more times, with a storage
// error when `failureCode` is set) or to stall until released; addresses can stall the same way.
class FakeCloudStorage final : public CloudStorage
{
    Q_OBJECT
public:
    // One attempt, recorded as it begins, so failed and cancelled ones stay listed.
    struct Upload
    {
        QString path;
        QByteArray bytes;
        StorageMetadata metadata;
        bool cancelled = false;
    };

    QHash<QString, QByteArray> objects;
    QList<Upload> uploads;
    // Counts down by one with each refused upload: at 2, the first two throw and the third is
    // stored.
    int failures = 0;
    QString failureCode;
    bool stallUploads = false;
    bool stallAddresses = false;
    QList<QString> deleted;
    int addressRequests = 0;

    // Lets every stalled call go on.
    void release()
    {
        // The member is replaced before the old completion is finished, so a call that stalls
        // while the others are resuming waits for the next release. The stall flags stay as they
        // are.
        Completion stalled = m_stalled;
        m_stalled = Completion();
        stalled.finish();
    }

    static QString addressOf(const QString& path) { return QStringLiteral("https://storage.test/o/") + path + QStringLiteral("?alt=media&token=t0k%2Bn"); }

    QCoro::Task<StorageMetadata> putData(QString path, QByteArray bytes, StorageMetadata metadata,
                                         HttpCallOptions options = {}) override
    {
        // The callback keeps an index rather than a reference, since later uploads can move the
        // list's elements. Entries must therefore not be removed while a cancellation can still
        // come.
        const qsizetype index = uploads.size();
        uploads << Upload{path, bytes, metadata, false};
        // Cancelling only marks the record; the upload itself still runs on to be stored or to
        // fail.
        if (options.cancellation)
            options.cancellation->onCancel([this, index] { uploads[index].cancelled = true; });
        if (stallUploads) {
            const Completion stalled = m_stalled;
            co_await stalled.wait();
        }
        // Checked after the stall, so a test can decide the outcome while the upload is held.
        if (failures > 0) {
            --failures;
            if (!failureCode.isEmpty())
                throw StorageError(failureCode, QStringLiteral("storage refused"));
            throw std::runtime_error("connection reset");
        }
        objects.insert(path, bytes);
        metadata.fullPath = path;
        metadata.size = bytes.size();
        co_return metadata;
    }
    QCoro::Task<QString> getDownloadUrl(QString path) override
    {
        ++addressRequests;
        if (stallAddresses) {
            const Completion stalled = m_stalled;
            co_await stalled.wait();
        }
        // Looked up after the stall as well: an object stored in the meantime is found.
        if (!objects.contains(path))
            throw StorageError(QStringLiteral("object-not-found"), QStringLiteral("No object at ") + path);
        co_return addressOf(path);
    }
    // The size limit is ignored and the whole object comes back.
    QCoro::Task<QByteArray> getData(QString path, qint64) override
    {
        if (!objects.contains(path))
            throw StorageError(QStringLiteral("object-not-found"), QStringLiteral("No object at ") + path);
        co_return QByteArray(objects.value(path));
    }
    QCoro::Task<StorageMetadata> getMetadata(QString path) override
    {
        if (!objects.contains(path))
            throw StorageError(QStringLiteral("object-not-found"), QStringLiteral("No object at ") + path);
        // Only path and size are filled in; whatever else came with the upload is kept in
        // `uploads` alone.
        StorageMetadata metadata;
        metadata.fullPath = path;
        metadata.size = objects.value(path).size();
        co_return metadata;
    }
    QCoro::Task<> deleteObject(QString path) override
    {
        // remove() answers false for an unknown path, so `deleted` lists only objects that were
        // there.
        if (!objects.remove(path))
            throw StorageError(QStringLiteral("object-not-found"), QStringLiteral("No object at ") + path);
        deleted << path;
        co_return;
    }

private:
    Completion m_stalled;
};
