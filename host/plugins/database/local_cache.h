#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/data/db/timestamp.h"

class Clock;
class ClockAlarm;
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
    int pending = 0;             // queued writes touching the document, as the queue names them
    qint64 writtenBy = 0;        // the last queued write in `local`; 0 when none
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

// A document with queued writes, as the owner of the queue keeps count: how many name it, and
// the one among them whose document only its row holds (0: none).
struct QueuedDocument
{
    int writes = 0;
    qint64 referencedBy = 0;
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
//
// Whether a document has queued writes comes from the queue itself (`queuedWritesPerPath`, kept
// by the owner of the queue), not from the row: an acknowledgement that leaves the cached
// document as it was changes no row.
class LocalCache
{
public:
    // Throws DatabaseError when not even a new file can be made. Files of the earlier layout,
    // which counted queued writes in each row, are brought to this one in place.
    // `clock` times the idle moments in which acknowledged versions go into their rows.
    LocalCache(const QString& filePath, const QHash<QString, QueuedDocument>& queuedWritesPerPath, Clock& clock);
    ~LocalCache();

    // Where an unreadable file was moved; empty when the file opened.
    const QString& setAsidePath() const { return m_setAsidePath; }
    // Whether the file was of the earlier layout: its rows with queued writes are then marked
    // as written by the newest queued write, to be restored with restoreWrittenSince(1).
    bool migrated() const { return m_migrated; }

    // Throws DatabaseError when the row cannot be read.
    std::optional<CacheRow> row(const QString& path);
    // `reread`: whether the row is kept in memory for its acknowledgement to read, while it
    // has queued writes.
    void putRow(const QString& path, const CacheRow& row, bool reread = true);
    // The row of a document the cache does not hold; false, changing nothing, when it holds one.
    bool addRow(const QString& path, const CacheRow& row);
    // The store acknowledged the queued write `writeSequence`, the last in the row, as its
    // version `version`, and holds the document as the cache shows it: the row stays as written,
    // and the version waits in memory until the cache is idle.
    void keepAsAcknowledged(const QString& path, qint64 writeSequence, qint64 version);
    void removeRow(const QString& path);
    // The existing documents of a collection, or of every collection with the id.
    QList<CachedDocument> documents(const QString& collection, bool group);
    // A collection query's documents in its order through a field index, when one can answer
    // it; throws DatabaseError as the full read would.
    std::optional<QList<CachedDocument>> indexedDocuments(const QuerySpec& spec);
    // Marks documents as used by a read, for eviction; written into their rows a part at a time
    // once the cache is idle, so that a read of thousands delays no write. Until then eviction
    // counts them among the newest.
    void touch(const QString& path);

    // After queued writes from `sequence` on were dropped unread: documents without queued
    // writes left show the store's version again (or leave the cache when it is not known);
    // returns those that still have queued writes, to be rebuilt over the store's version.
    QStringList restoreWrittenSince(qint64 sequence);
    QList<StoredQueuedWrite> queuedWrites();
    qint64 addQueuedWrite(const QString& writeId, const QByteArray& operations);
    void removeQueuedWrite(qint64 sequence);
    void replaceQueuedWrite(qint64 sequence, const QByteArray& operations);

    // All changes between begin() and commit() land together; evicts after committing.
    void begin();
    void commit();
    void rollback();

    void setSizeLimit(qint64 bytes);

private:
    void open(const QString& filePath);
    // Runs the row's upsert or insert; false when the insert found the row there.
    bool writeRow(SqliteStatement& statement, const QString& path, const CacheRow& row, bool reread);
    void migrate();
    // Writes up to `most` uses into their rows, in one transaction; throws DatabaseError, keeping them.
    void writeTouches(qsizetype most);
    // Writes up to `most` of `waiting` through `write`, in key order and one transaction, and
    // drops them; throws DatabaseError, keeping them.
    template <typename Value, typename Write>
    void writeInKeyOrder(QHash<QString, Value>& waiting, qsizetype most, Write write);
    // `before`: the row's stored document before the change, as indexedLocal() gives it.
    void reindex(const QString& path, const std::optional<QByteArray>& before, const CacheRow& row);
    // The stored document of a row a field index covers; nothing when none covers it.
    std::optional<QByteArray> indexedLocal(const QString& path);
    std::optional<QByteArray> storedLocal(const QString& path);
    void remember(const QString& path, CacheRow row, qint64 size);
    void forgetAcknowledged(const QString& path);
    // Writes up to `most` acknowledged versions into their rows, in one transaction.
    void foldAcknowledged(qsizetype most);
    void foldWhenIdle();
    // Folds the acknowledged versions and writes the uses once the cache is idle.
    void foldLater();
    // Saves the running totals and commits the open transaction.
    void endTransaction();
    // Evicts when the documents pass the size limit; a failure is logged, not thrown.
    void evictOverLimit();
    void evict();

    // A write the store acknowledged as the row shows it, and the store's version it made.
    struct Acknowledged
    {
        qint64 sequence = 0;
        qint64 version = 0;
    };

    QString m_setAsidePath;
    std::unique_ptr<SqliteConnection> m_connection;
    std::unique_ptr<SqliteStatement> m_selectRow;
    std::unique_ptr<SqliteStatement> m_upsertRow;
    std::unique_ptr<SqliteStatement> m_insertRow;
    std::unique_ptr<SqliteStatement> m_deleteRow;
    std::unique_ptr<SqliteStatement> m_selectLocal;
    std::unique_ptr<SqliteStatement> m_selectCollection;
    std::unique_ptr<SqliteStatement> m_selectGroup;
    std::unique_ptr<SqliteStatement> m_touchRow;
    std::unique_ptr<SqliteStatement> m_selectEvictable;
    std::unique_ptr<SqliteStatement> m_selectQueue;
    std::unique_ptr<SqliteStatement> m_selectWrittenSince;
    std::unique_ptr<SqliteStatement> m_insertQueued;
    std::unique_ptr<SqliteStatement> m_deleteQueued;
    std::unique_ptr<SqliteStatement> m_replaceQueued;
    std::unique_ptr<SqliteStatement> m_begin;
    std::unique_ptr<SqliteStatement> m_commit;
    std::unique_ptr<SqliteStatement> m_rollback;
    std::unique_ptr<SqliteStatement> m_saveTotals;
    std::unique_ptr<SqliteStatement> m_foldAcknowledged;
    std::unique_ptr<FieldIndex> m_fieldIndex;
    QHash<QString, CachedDocument> m_indexLoads;   // the rows an indexed read loaded
    // The uses reads made, by path, not yet in their rows.
    QHash<QString, qint64> m_touched;
    // Rows with queued writes as this cache last wrote them, so that reading one back (the
    // acknowledgement after the write) costs no query; emptied on rollback.
    QHash<QString, CacheRow> m_written;
    const QHash<QString, QueuedDocument>& m_queuedWritesPerPath;
    // By path, the store's version for each row an acknowledgement left as written, while the
    // row still names that write: its own version column is the one from before the write.
    // Rewriting the row drops the entry; once no commit has come for a while they go into their
    // rows a few hundred at a time, and past a bound at once. After a crash before that, the
    // older version is enough, since no answer from before the restart can come.
    QHash<QString, Acknowledged> m_acknowledged;
    // Entries dropped in the open transaction, back if it rolls back with the rows it changed.
    QHash<QString, Acknowledged> m_acknowledgedDropped;
    qint64 m_lastAccess = 0;
    qint64 m_documentBytes = 0;
    // The totals as the file holds them; none before the first commit of a file without them.
    std::pair<qint64, qint64> m_savedTotals{-1, -1};
    qint64 m_sizeLimit = 100 * 1024 * 1024;
    bool m_inTransaction = false;
    bool m_migrated = false;
    Clock& m_clock;
    Timestamp m_lastCommit;
    // Last, so that it goes first: its call reaches into everything above.
    std::unique_ptr<ClockAlarm> m_foldAlarm;
};
