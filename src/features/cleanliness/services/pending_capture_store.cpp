/*
 * Keeps one encoded capture per check in a file named after the scope and the check id, so that
 * read, save and remove meet at the same path. Once saved, a capture can be saved again unchanged
 * but not replaced by another until it is removed.
 */
#include "features/cleanliness/services/pending_capture_store.h"

#include "core/data/db/database_error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

QString PendingCaptureStore::key(const QString& checkId) const
{
    return QStringLiteral("cleanliness_capture_") + m_scope + QLatin1Char('_') + checkId;
}

QString PendingCaptureStore::pathOf(const QString& checkId) const
{
    // Ids come from documents: encoded, so none can name a path outside the folder.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(key(checkId), "_-"));
    return QDir(m_folder).filePath(name + QStringLiteral(".json"));
}

std::optional<PendingCapture> PendingCaptureStore::read(const QString& checkId) const
{
    QFile file(pathOf(checkId));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError::state(QStringLiteral("Saved photo cannot be read: ") + file.errorString());
    return PendingCapture::decode(QString::fromUtf8(file.readAll()));
}

void PendingCaptureStore::save(const QString& checkId, const PendingCapture& capture) const
{
    const QString encoded = capture.encode();
    // An identical capture returns without writing, which makes save repeatable.
    if (const std::optional<PendingCapture> kept = read(checkId)) {
        if (kept->encode() != encoded)
            throw DatabaseError::state(QStringLiteral("This photo is locked. Retry its upload instead."));
        return;
    }
    const auto refused = [] { return DatabaseError::state(QStringLiteral("Unable to preserve this photo on the device.")); };
    // The folder is limited to its owner before a photo is written into it.
    if (!QDir().mkpath(m_folder)
        || !QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw refused();
    // Writes to a temporary file that commit() renames, so an interrupted save leaves no
    // half-written capture for read to decode.
    QSaveFile file(pathOf(checkId));
    if (!file.open(QIODevice::WriteOnly))
        throw refused();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = encoded.toUtf8();
    if (file.write(text) != text.size() || !file.commit())
        throw refused();
}

void PendingCaptureStore::remove(const QString& checkId) const
{
    QFile file(pathOf(checkId));
    // A file already gone counts as removed.
    if (file.exists() && !file.remove())
        throw DatabaseError::state(QStringLiteral("Photo submitted, but local evidence cleanup failed."));
}
