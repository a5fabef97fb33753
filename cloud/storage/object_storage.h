#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class SqliteConnection;

struct StoredObject
{
    QString bucket;
    QString name;
    QString contentType;
    QString cacheControl;
    QJsonObject customMetadata;
    qint64 size = 0;
    QString md5Hash;          // base64
    QString downloadToken;    // reading with it needs no sign-in: the download URL carries it
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;
};

// A refusal of the storage service, with its HTTP status.
class StorageRefusal : public std::runtime_error
{
public:
    StorageRefusal(int status, const QString& message) : std::runtime_error(message.toStdString()), m_status(status) {}
    int status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_status;
};

// Objects by bucket and name: the bytes in files the store names itself (never after the
// object), what is known of them in SQLite. A write lands whole or not at all. Used from one
// thread.
class ObjectStorage
{
public:
    // A finished upload under a watched prefix.
    using Watcher = std::function<void(const StoredObject&)>;

    ObjectStorage(QString folder, Clock& clock);
    ~ObjectStorage();

    // Throws StorageRefusal(400) for a name that is not a plain relative path: "..", ".",
    // empty segments, a leading "/", backslashes, control characters, more than 1024 bytes.
    static void requireValidName(const QString& name);

    StoredObject put(const QString& bucket, const QString& name, const QByteArray& bytes, const QString& contentType,
                     const QString& cacheControl, const QJsonObject& customMetadata);
    // The same from a file, copied and hashed in chunks, never held whole: large objects (the
    // update packages) come this way.
    StoredObject putFile(const QString& bucket, const QString& name, const QString& sourcePath,
                         const QString& contentType, const QString& cacheControl, const QJsonObject& customMetadata);
    std::optional<StoredObject> find(const QString& bucket, const QString& name) const;
    QByteArray read(const StoredObject& object) const;
    // The file holding the object's bytes, for serving it in chunks; throws StorageRefusal(404)
    // when the object has gone.
    QString bytesPath(const StoredObject& object) const;
    bool remove(const QString& bucket, const QString& name);

    void watch(const QString& prefix, Watcher watcher);

private:
    QString filePath(const QString& fileId) const;
    // Points the name at the new file `fileId` (already written), then drops the old one.
    StoredObject record(const QString& bucket, const QString& name, const QString& fileId, qint64 size,
                        const QByteArray& md5, const QString& contentType, const QString& cacheControl,
                        const QJsonObject& customMetadata);

    QString m_folder;
    Clock& m_clock;
    std::unique_ptr<SqliteConnection> m_db;
    std::vector<std::pair<QString, Watcher>> m_watchers;
};
