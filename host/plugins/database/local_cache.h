#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class FieldIndex;
class SqliteConnection;
class SqliteStatement;
struct QuerySpec;

// One cached document. `local` is what reads see (the store's version with the queued writes
// on top); while writes are queued, `remote` keeps the store's own version so that a rejection
// can restore it. Blobs are documents in the store's CBOR form.
struct CacheRow
{
    bool exists = false;
    QByteArray local;
    bool remoteExists = false;
    QByteArray remote;
    qint64 remoteVersion = -1;   // -1: the store's version is not known
    int pending = 0;             // queued writes touching the document
    qint64 storedSize = 0;       // bytes on disk, as last written
};

// A document of a collection read from the cache, as reads see it.
struct CachedDocument
{
    QString path;
    QByteArray data;
    bool pending = false;
    QVariantMap decoded;   // filled by the indexed read
};

// A write waiting for the store of record, as the queue keeps it.
struct StoredQueuedWrite
{
    qint64 sequence = 0;   // the order of the queue
    QString writeId;       // the commit id the store applies once
    QByteArray operations;
};

// The client's cache on disk: one SQLite file (WAL, prepared statements) holding the cached
// documents and the durable queue of writes. Documents without queued writes are evicted,
// least recently used first, once the file's documents pass the size limit. A file that cannot
// be opened is renamed aside and a new one made in its place.
class LocalCache
{
public:
    // Throws DatabaseError when not even a new file can be made.
    explicit LocalCache(const QString& filePath);
    ~LocalCache();

    // Where an unreadable file was moved; empty when the file opened.
    const QString& setAsidePath() const { return m_setAsidePath; }

    // Throws DatabaseError when the row cannot be read.
    std::optional<CacheRow> row(const QString& path);
    void putRow(const QString& path, const CacheRow& row);
    // A row whose writes are all acknowledged and whose data the store holds as cached: only
    // its pending mark and the store's version change.
    void settleRow(const QString& path, const CacheRow& row);
    void removeRow(const QString& path);
    // The existing documents of a collection, or of every collection with the id.
    QList<CachedDocument> documents(const QString& collection, bool group);
    // A collection query's documents in its order through a field index, when one can answer
    // it; throws DatabaseError as the full read would.
    std::optional<QList<CachedDocument>> indexedDocuments(const QuerySpec& spec);
    // Marks documents as used by a read, for eviction; written with the next change.
    void touch(const QString& path);

    // Documents that count queued writes, with their count.
    QList<std::pair<QString, int>> pendingCounts();
    QList<StoredQueuedWrite> queuedWrites();
    qint64 addQueuedWrite(const QString& writeId, const QByteArray& operations);
    void removeQueuedWrite(qint64 sequence);

    // All changes between begin() and commit() land together; evicts after committing.
    void begin();
    void commit();
    void rollback();

    void setSizeLimit(qint64 bytes);

private:
    void open(const QString& filePath);
    void flushTouches();
    void reindex(const QString& path, const CacheRow& row);
    void remember(const QString& path, CacheRow row, qint64 size);
    void evict();

    QString m_setAsidePath;
    std::unique_ptr<SqliteConnection> m_connection;
    std::unique_ptr<SqliteStatement> m_selectRow;
    std::unique_ptr<SqliteStatement> m_upsertRow;
    std::unique_ptr<SqliteStatement> m_settleRow;
    std::unique_ptr<SqliteStatement> m_deleteRow;
    std::unique_ptr<SqliteStatement> m_selectCollection;
    std::unique_ptr<SqliteStatement> m_selectGroup;
    std::unique_ptr<SqliteStatement> m_touchRow;
    std::unique_ptr<SqliteStatement> m_selectEvictable;
    std::unique_ptr<SqliteStatement> m_selectQueue;
    std::unique_ptr<SqliteStatement> m_selectPending;
    std::unique_ptr<SqliteStatement> m_insertQueued;
    std::unique_ptr<SqliteStatement> m_deleteQueued;
    std::unique_ptr<SqliteStatement> m_begin;
    std::unique_ptr<SqliteStatement> m_commit;
    std::unique_ptr<SqliteStatement> m_rollback;
    std::unique_ptr<SqliteStatement> m_saveTotals;
    std::unique_ptr<FieldIndex> m_fieldIndex;
    QHash<QString, CachedDocument> m_indexLoads;   // the rows an indexed read loaded
    QHash<QString, qint64> m_touched;
    // Rows with queued writes as this cache last wrote them, so that reading one back (the
    // acknowledgement after the write) costs no query; emptied on rollback.
    QHash<QString, CacheRow> m_written;
    qint64 m_lastAccess = 0;
    qint64 m_documentBytes = 0;
    qint64 m_sizeLimit = 100 * 1024 * 1024;
    bool m_inTransaction = false;
};
