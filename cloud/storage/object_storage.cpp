/*
 * Keeps objects as plain files with a SQLite row for each bucket and name that says which file
 * holds the bytes. put and putFile write a new file under a random id, then record points the row
 * at it, removes the file it replaces and calls the watchers. find, bytesPath and read start from
 * the row, so a file counts only while a row names it. Object names never become paths on disk.
 */
#include "storage/object_storage.h"

#include "store/sqlite_connection.h"

#include "core/utils/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

namespace {

// The columns are read by position, so their order must match the SELECT in find. Metadata that
// does not parse as a JSON object comes out empty.
StoredObject readObject(const SqliteStatement& row)
{
    StoredObject object;
    object.bucket = row.text(0);
    object.name = row.text(1);
    object.contentType = row.text(2);
    object.cacheControl = row.text(3);
    object.customMetadata = QJsonDocument::fromJson(row.text(4).toUtf8()).object();
    object.size = row.integer(5);
    object.md5Hash = row.text(6);
    object.downloadToken = row.text(7);
    object.createdAtMs = row.integer(8);
    object.updatedAtMs = row.integer(9);
    return object;
}

}

ObjectStorage::ObjectStorage(QString folder, Clock& clock) : m_folder(std::move(folder)), m_clock(clock)
{
    // Comes before the database is opened, as this also makes m_folder itself, where
    // objects.sqlite goes. mkpath succeeds when the folder is there already.
    if (!QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("files"))))
        throw std::runtime_error("The storage folder cannot be made");
    m_db = std::make_unique<SqliteConnection>(QDir(m_folder).filePath(QStringLiteral("objects.sqlite")));
    m_db->run("CREATE TABLE IF NOT EXISTS objects ("
              " bucket TEXT NOT NULL, name TEXT NOT NULL, content_type TEXT NOT NULL, cache_control TEXT NOT NULL,"
              " metadata TEXT NOT NULL, size INTEGER NOT NULL, md5 TEXT NOT NULL, token TEXT NOT NULL,"
              " created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, file_id TEXT NOT NULL,"
              " PRIMARY KEY (bucket, name))");
}

ObjectStorage::~ObjectStorage() = default;

void ObjectStorage::requireValidName(const QString& name)
{
    // The limit counts UTF-8 bytes and not characters: 600 letters of two bytes each make 1200 and
    // are refused.
    if (name.isEmpty() || name.toUtf8().size() > 1024)
        throw StorageRefusal(400, QStringLiteral("Object names are 1 to 1024 bytes long"));
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\'))
            throw StorageRefusal(400, QStringLiteral("Object names hold no control characters or backslashes"));
    }
    // Splitting keeps empty parts, so "/a", "a/" and "a//b" are all refused along with "a/../b".
    for (const QString& segment : name.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw StorageRefusal(400, QStringLiteral("Object names are relative paths without empty, \".\" or \"..\" parts"));
    }
}

QString ObjectStorage::filePath(const QString& fileId) const
{
    return QDir(m_folder).filePath(QStringLiteral("files/") + fileId);
}

StoredObject ObjectStorage::put(const QString& bucket, const QString& name, const QByteArray& bytes,
                                const QString& contentType, const QString& cacheControl,
                                const QJsonObject& customMetadata)
{
    requireValidName(name);
    // The bytes first, under a new file; the row then points at it, and only then does the old
    // file go. A failure on the way leaves the previous object whole.
    const QString fileId = QUuid::createUuid().toString(QUuid::Id128);
    // QSaveFile writes to a temporary file and gives it its real name only in commit. If a step
    // fails, its destructor discards the temporary one and nothing appears under the id.
    QSaveFile file(filePath(fileId));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("An object's bytes cannot be written");
    return record(bucket, name, fileId, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Md5),
                  contentType, cacheControl, customMetadata);
}

// Does what put does for a file on disk, but copies it in pieces, so that a large object is never
// wholly in memory.
StoredObject ObjectStorage::putFile(const QString& bucket, const QString& name, const QString& sourcePath,
                                    const QString& contentType, const QString& cacheControl,
                                    const QJsonObject& customMetadata)
{
    requireValidName(name);
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("The file to store cannot be read");
    const QString fileId = QUuid::createUuid().toString(QUuid::Id128);
    QSaveFile file(filePath(fileId));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("An object's bytes cannot be written");
    QCryptographicHash md5(QCryptographicHash::Md5);
    qint64 size = 0;
    // Reads up to 1 MiB a turn: a file of 2.5 MiB takes three turns. Size and MD5 are built from
    // the bytes actually copied, so they describe the stored file even if the source changes
    // meanwhile.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // An empty chunk before the end means that the read failed; without this test the loop
        // might never finish.
        if (chunk.isEmpty() || file.write(chunk) != chunk.size())
            throw std::runtime_error("An object's bytes cannot be written");
        md5.addData(chunk);
        size += chunk.size();
    }
    if (!file.commit())
        throw std::runtime_error("An object's bytes cannot be written");
    return record(bucket, name, fileId, size, md5.result(), contentType, cacheControl, customMetadata);
}

// The shared second half of put and putFile. The file fileId must be fully written before the
// call, since the row makes it the object's content at once.
StoredObject ObjectStorage::record(const QString& bucket, const QString& name, const QString& fileId, qint64 size,
                                   const QByteArray& md5, const QString& contentType, const QString& cacheControl,
                                   const QJsonObject& customMetadata)
{
    const std::optional<StoredObject> previous = find(bucket, name);
    const qint64 now = m_clock.now().millisecondsSinceEpoch();
    // Replacing an object keeps its download token and creation time. One made at 1000 and put
    // again at 5000 has createdAtMs 1000 and updatedAtMs 5000; a new object gets a fresh token and
    // the same time in both.
    StoredObject object{bucket, name, contentType, cacheControl, customMetadata, size,
                        QString::fromLatin1(md5.toBase64()),
                        previous ? previous->downloadToken : QUuid::createUuid().toString(QUuid::WithoutBraces),
                        previous ? previous->createdAtMs : now, now};
    QString oldFile;
    try {
        // Read before the insert, because the replaced row is the only record of the old file's
        // id.
        if (previous) {
            auto old = m_db->prepare("SELECT file_id FROM objects WHERE bucket = ?1 AND name = ?2");
            old->bind(1, bucket).bind(2, name);
            if (old->step())
                oldFile = old->text(0);
        }
        auto statement = m_db->prepare(
            "INSERT OR REPLACE INTO objects (bucket, name, content_type, cache_control, metadata, size, md5, token,"
            " created_at, updated_at, file_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        statement->bind(1, bucket).bind(2, name).bind(3, contentType).bind(4, cacheControl)
            .bind(5, QString::fromUtf8(QJsonDocument(customMetadata).toJson(QJsonDocument::Compact)))
            .bind(6, object.size).bind(7, object.md5Hash).bind(8, object.downloadToken)
            .bind(9, object.createdAtMs).bind(10, object.updatedAtMs).bind(11, fileId);
        statement->run();
    } catch (...) {
        // The row was not written, so nothing refers to the new file and it would stay behind
        // unused.
        QFile::remove(filePath(fileId));
        throw;
    }
    // Only after the row has moved on, so that it never names a removed file. A failed removal is
    // passed over, as the new object is already in place.
    if (!oldFile.isEmpty())
        QFile::remove(filePath(oldFile));
    // Runs over a copy, since a watcher may call watch and so make m_watchers reallocate during
    // the loop. The object is stored by now: a watcher that throws makes put fail for its caller
    // but does not undo it.
    for (const auto& [prefix, watcher] : std::vector(m_watchers)) {
        if (name.startsWith(prefix))
            watcher(object);
    }
    return object;
}

std::optional<StoredObject> ObjectStorage::find(const QString& bucket, const QString& name) const
{
    auto statement = m_db->prepare("SELECT bucket, name, content_type, cache_control, metadata, size, md5, token,"
                                   " created_at, updated_at FROM objects WHERE bucket = ?1 AND name = ?2");
    statement->bind(1, bucket).bind(2, name);
    if (!statement->step())
        return std::nullopt;
    return readObject(*statement);
}

// Goes by bucket and name at the time of the call. For an object that was replaced since it was
// looked up this gives the new file, and for one since removed a 404 refusal.
QString ObjectStorage::bytesPath(const StoredObject& object) const
{
    auto statement = m_db->prepare("SELECT file_id FROM objects WHERE bucket = ?1 AND name = ?2");
    statement->bind(1, object.bucket).bind(2, object.name);
    if (!statement->step())
        throw StorageRefusal(404, QStringLiteral("Not found"));
    return filePath(statement->text(0));
}

QByteArray ObjectStorage::read(const StoredObject& object) const
{
    QFile file(bytesPath(object));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("An object's bytes cannot be read");
    return file.readAll();
}

bool ObjectStorage::remove(const QString& bucket, const QString& name)
{
    auto lookup = m_db->prepare("SELECT file_id FROM objects WHERE bucket = ?1 AND name = ?2");
    lookup->bind(1, bucket).bind(2, name);
    if (!lookup->step())
        return false;
    // Taken before the row is deleted, as the id is kept nowhere else. The row goes before the
    // file, so no lookup finds a row whose file was removed here.
    const QString fileId = lookup->text(0);
    auto statement = m_db->prepare("DELETE FROM objects WHERE bucket = ?1 AND name = ?2");
    statement->bind(1, bucket).bind(2, name).run();
    QFile::remove(filePath(fileId));
    return true;
}

// The prefix is matched against the object's name whatever its bucket, and an empty one matches
// every name. The watcher hears of puts made from now on; remove does not call it.
void ObjectStorage::watch(const QString& prefix, Watcher watcher)
{
    m_watchers.emplace_back(prefix, std::move(watcher));
}
