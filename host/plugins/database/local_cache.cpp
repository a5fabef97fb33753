#include "local_cache.h"

#include "store/document_codec.h"
#include "store/field_index.h"
#include "store/sqlite_connection.h"

#include "core/data/db/database_error.h"
#include "core/data/db/document_paths.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

#include <algorithm>
#include <limits>

namespace {

// The file's own name with a time stamp, beside it; never an existing file.
QString asideName(const QString& filePath)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = filePath + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFile::exists(candidate); ++n)
        candidate = filePath + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Acknowledged versions wait in memory at most, and how long the cache must be without commits
// before they and the reads' uses go into their rows, in parts of at most `foldPart`.
constexpr qsizetype acknowledgedBound = 32768;
constexpr std::chrono::milliseconds idleBeforeFold(1000);
constexpr qsizetype foldPart = 512;

// Up to `most` entries in key order, so that neighbouring rows share their pages.
template <typename Value>
QList<std::pair<QString, Value>> firstInKeyOrder(const QHash<QString, Value>& entries, qsizetype most)
{
    QList<std::pair<QString, Value>> first;
    first.reserve(std::min(most, entries.size()));
    for (auto it = entries.constBegin(); it != entries.constEnd() && first.size() < most; ++it)
        first.append({it.key(), it.value()});
    std::sort(first.begin(), first.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return first;
}

}  // namespace

LocalCache::LocalCache(const QString& filePath, const QHash<QString, QueuedDocument>& queuedWritesPerPath, Clock& clock)
    : m_queuedWritesPerPath(queuedWritesPerPath), m_clock(clock)
{
    try {
        open(filePath);
    } catch (const DatabaseError&) {
        m_fieldIndex.reset();
        m_selectRow.reset();
        m_upsertRow.reset();
        m_insertRow.reset();
        m_deleteRow.reset();
        m_selectLocal.reset();
        m_selectCollection.reset();
        m_selectGroup.reset();
        m_touchRow.reset();
        m_selectEvictable.reset();
        m_selectQueue.reset();
        m_selectWrittenSince.reset();
        m_insertQueued.reset();
        m_deleteQueued.reset();
        m_replaceQueued.reset();
        m_begin.reset();
        m_commit.reset();
        m_rollback.reset();
        m_saveTotals.reset();
        m_foldAcknowledged.reset();
        m_connection.reset();
        // Kept, not deleted: the writes it still queued may be recovered by hand.
        m_setAsidePath = asideName(filePath);
        QFile::rename(filePath, m_setAsidePath);
        for (const char* suffix : {"-wal", "-shm"}) {
            if (QFile::exists(filePath + QLatin1String(suffix)))
                QFile::rename(filePath + QLatin1String(suffix), m_setAsidePath + QLatin1String(suffix));
        }
        open(filePath);
    }
}

LocalCache::~LocalCache()
{
    try {
        writeTouches(m_touched.size());
    } catch (const DatabaseError&) {
        // Only the order of eviction is lost.
    }
}

void LocalCache::open(const QString& filePath)
{
    m_connection = std::make_unique<SqliteConnection>(filePath);
    // While writes are queued for a document, `remote` holds the store's version; otherwise
    // `local` is the store's version and the `remote` columns mean nothing. `written_by` is the
    // last queued write in `local` (0: none), so that rows holding writes that were dropped
    // unread can be found again.
    m_connection->run("CREATE TABLE IF NOT EXISTS documents ("
                      " path TEXT PRIMARY KEY,"
                      " collection TEXT NOT NULL,"
                      " collection_id TEXT NOT NULL,"
                      " present INTEGER NOT NULL,"
                      " local BLOB,"
                      " remote_present INTEGER NOT NULL,"
                      " remote BLOB,"
                      " remote_version INTEGER NOT NULL,"
                      " written_by INTEGER NOT NULL,"
                      " access INTEGER NOT NULL,"
                      " size INTEGER NOT NULL)");
    m_connection->run("CREATE TABLE IF NOT EXISTS queue ("
                      " sequence INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " write_id TEXT NOT NULL UNIQUE,"
                      " operations BLOB NOT NULL)");
    migrate();
    // One index serves both reads of a collection: its id, which a group read names, then its
    // path. The earlier layout kept one index for each.
    m_connection->run("DROP INDEX IF EXISTS documents_by_collection");
    m_connection->run("DROP INDEX IF EXISTS documents_by_collection_id");
    m_connection->run("CREATE INDEX IF NOT EXISTS documents_by_parent ON documents (collection_id, collection)");
    // Eviction order; documents with queued writes are skipped as the queue names them.
    m_connection->run("CREATE INDEX IF NOT EXISTS documents_by_use ON documents (access)");
    // The running totals, kept with every change so that opening a large cache reads no rows.
    m_connection->run("CREATE TABLE IF NOT EXISTS totals ("
                      " id INTEGER PRIMARY KEY CHECK (id = 1), bytes INTEGER NOT NULL, last_access INTEGER NOT NULL)");
    m_selectRow = m_connection->prepare(
        "SELECT present, local, remote_present, remote, remote_version, written_by, size FROM documents WHERE path = ?1");
    m_upsertRow = m_connection->prepare(
        "INSERT INTO documents (path, collection, collection_id, present, local, remote_present, remote,"
        " remote_version, written_by, access, size) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"
        " ON CONFLICT (path) DO UPDATE SET present = excluded.present, local = excluded.local,"
        " remote_present = excluded.remote_present, remote = excluded.remote,"
        " remote_version = excluded.remote_version, written_by = excluded.written_by, access = excluded.access,"
        " size = excluded.size");
    m_insertRow = m_connection->prepare(
        "INSERT INTO documents (path, collection, collection_id, present, local, remote_present, remote,"
        " remote_version, written_by, access, size) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"
        " ON CONFLICT (path) DO NOTHING");
    m_deleteRow = m_connection->prepare("DELETE FROM documents WHERE path = ?1");
    m_selectLocal = m_connection->prepare("SELECT local FROM documents WHERE path = ?1 AND present = 1");
    m_selectCollection =
        m_connection->prepare("SELECT path, local FROM documents WHERE collection_id = ?2 AND collection = ?1 AND present = 1");
    m_selectGroup =
        m_connection->prepare("SELECT path, local FROM documents WHERE collection_id = ?1 AND present = 1");
    m_touchRow = m_connection->prepare("UPDATE documents SET access = ?2 WHERE path = ?1");
    m_selectEvictable = m_connection->prepare(
        "SELECT path, size, access FROM documents WHERE access > ?1 ORDER BY access LIMIT 256");
    m_selectQueue = m_connection->prepare("SELECT sequence, write_id, operations FROM queue ORDER BY sequence");
    m_selectWrittenSince = m_connection->prepare(
        "SELECT path, remote_present, remote, remote_version, size FROM documents WHERE written_by >= ?1");
    m_insertQueued = m_connection->prepare("INSERT INTO queue (write_id, operations) VALUES (?1, ?2)");
    m_deleteQueued = m_connection->prepare("DELETE FROM queue WHERE sequence = ?1");
    m_replaceQueued = m_connection->prepare("UPDATE queue SET operations = ?2 WHERE sequence = ?1");
    m_begin = m_connection->prepare("BEGIN IMMEDIATE");
    m_commit = m_connection->prepare("COMMIT");
    m_rollback = m_connection->prepare("ROLLBACK");
    // By the row's key; a row rewritten since names another write, or none, and keeps its own.
    m_foldAcknowledged = m_connection->prepare(
        "UPDATE documents SET remote_version = max(remote_version, ?3), written_by = 0"
        " WHERE path = ?1 AND written_by = ?2");

    m_fieldIndex = std::make_unique<FieldIndex>(
        *m_connection,
        [this](const QString& path) -> std::optional<QVariantMap> {
            const std::optional<CacheRow> cached = row(path);
            if (!cached || !cached->exists)
                return std::nullopt;
            QVariantMap data = DocumentCodec::decode(cached->local, path);
            m_indexLoads.insert(path, {path, cached->local, cached->pending > 0, data});
            return data;
        },
        [this](const QString& collection, const FieldIndex::RowVisitor& visit) {
            SqliteStatement& select = *m_selectCollection;
            select.bind(1, collection).bind(2, DocumentPaths::idOf(collection));
            FieldIndex::visitRows(select, visit);
        });

    m_saveTotals = m_connection->prepare("INSERT OR REPLACE INTO totals (id, bytes, last_access) VALUES (1, ?1, ?2)");
    auto saved = m_connection->prepare("SELECT bytes, last_access FROM totals WHERE id = 1");
    if (saved->step()) {
        m_documentBytes = saved->integer(0);
        m_lastAccess = saved->integer(1);
        m_savedTotals = {m_documentBytes, m_lastAccess};
        saved->reset();
        return;
    }
    saved->reset();
    auto totals = m_connection->prepare("SELECT coalesce(sum(size), 0), coalesce(max(access), 0) FROM documents");
    if (totals->step()) {
        m_documentBytes = totals->integer(0);
        m_lastAccess = totals->integer(1);
    }
    totals->reset();
}

void LocalCache::migrate()
{
    // The earlier layout counted each document's queued writes in a `pending` column, which
    // every acknowledgement rewrote. Its rows that counted writes are marked as written by the
    // newest queued write, so that opening the cache rebuilds them as after dropped writes.
    bool counted = false;
    auto columns = m_connection->prepare("SELECT name FROM pragma_table_info('documents')");
    while (columns->step())
        counted = counted || columns->text(0) == QLatin1String("pending");
    columns->reset();
    if (!counted)
        return;
    m_connection->run("BEGIN IMMEDIATE");
    try {
        m_connection->run("DROP INDEX IF EXISTS documents_pending");
        m_connection->run("DROP INDEX IF EXISTS documents_by_access");
        m_connection->run("ALTER TABLE documents ADD COLUMN written_by INTEGER NOT NULL DEFAULT 0");
        m_connection->run("UPDATE documents SET written_by = (SELECT coalesce(max(sequence), 1) FROM queue)"
                          " WHERE pending > 0");
        m_connection->run("ALTER TABLE documents DROP COLUMN pending");
        m_connection->run("COMMIT");
    } catch (const DatabaseError&) {
        m_connection->run("ROLLBACK");
        throw;
    }
    m_migrated = true;
}

std::optional<CacheRow> LocalCache::row(const QString& path)
{
    CacheRow row;
    const auto written = m_written.constFind(path);
    if (written != m_written.constEnd()) {
        row = *written;
    } else {
        SqliteStatement& select = *m_selectRow;
        select.bind(1, path);
        if (!select.step()) {
            select.reset();
            return std::nullopt;
        }
        row.exists = select.integer(0) != 0;
        row.local = select.blob(1);
        row.remoteExists = select.integer(2) != 0;
        row.remote = select.blob(3);
        row.remoteVersion = select.integer(4);
        row.writtenBy = select.integer(5);
        row.storedSize = select.integer(6);
        select.reset();
    }
    row.pending = m_queuedWritesPerPath.value(path).writes;
    if (row.pending == 0) {
        row.remoteExists = row.exists;
        row.remote = row.local;
        if (row.writtenBy != 0) {
            const auto acknowledged = m_acknowledged.constFind(path);
            if (acknowledged != m_acknowledged.constEnd() && acknowledged->sequence == row.writtenBy)
                row.remoteVersion = std::max(row.remoteVersion, acknowledged->version);
        }
    }
    return row;
}

void LocalCache::putRow(const QString& path, const CacheRow& row, bool reread)
{
    writeRow(*m_upsertRow, path, row, reread);
}

bool LocalCache::addRow(const QString& path, const CacheRow& row)
{
    return writeRow(*m_insertRow, path, row, false);
}

bool LocalCache::writeRow(SqliteStatement& statement, const QString& path, const CacheRow& row, bool reread)
{
    const bool adding = &statement == m_insertRow.get();
    const bool indexed = m_fieldIndex->covers(path);
    const std::optional<QByteArray> before = indexed && !adding ? storedLocal(path) : std::nullopt;
    const bool mirror = row.pending == 0;
    const QByteArray local = row.exists ? row.local : QByteArray();
    const QByteArray remote = !mirror && row.remoteExists ? row.remote : QByteArray();
    const qint64 size = local.size() + remote.size() + path.size();
    // The parent collection and its id are parts of the path, bound from its one UTF-8 form.
    const QByteArray utf8 = path.toUtf8();
    const qsizetype slash = utf8.lastIndexOf('/');
    const QByteArrayView collection(utf8.constData(), slash < 0 ? utf8.size() : slash);
    const QByteArrayView collectionId = collection.sliced(collection.lastIndexOf('/') + 1);
    statement.bindText(1, utf8).bindText(2, collection).bindText(3, collectionId).bind(4, qint64(row.exists));
    if (row.exists)
        statement.bind(5, local);
    else
        statement.bindNull(5);
    statement.bind(6, qint64(!mirror && row.remoteExists));
    if (!mirror && row.remoteExists)
        statement.bind(7, remote);
    else
        statement.bindNull(7);
    statement.bind(8, row.remoteVersion).bind(9, mirror ? 0 : row.writtenBy).bind(10, m_lastAccess + 1).bind(11, size).run();
    if (adding && m_connection->changes() == 0)
        return false;
    ++m_lastAccess;
    if (indexed)
        m_fieldIndex->update(path, before, row.exists ? std::optional<QByteArray>(row.local) : std::nullopt);
    m_touched.remove(path);
    forgetAcknowledged(path);
    m_documentBytes += size - row.storedSize;
    if (reread)
        remember(path, row, size);
    else
        m_written.remove(path);
    return true;
}

void LocalCache::keepAsAcknowledged(const QString& path, qint64 writeSequence, qint64 version)
{
    m_acknowledged.insert(path, {writeSequence, version});
    m_written.remove(path);
}

void LocalCache::forgetAcknowledged(const QString& path)
{
    const auto acknowledged = m_acknowledged.constFind(path);
    if (acknowledged == m_acknowledged.constEnd())
        return;
    if (m_inTransaction)
        m_acknowledgedDropped.insert(path, *acknowledged);
    m_acknowledged.erase(acknowledged);
}

template <typename Value, typename Write>
void LocalCache::writeInKeyOrder(QHash<QString, Value>& waiting, qsizetype most, Write write)
{
    const QList<std::pair<QString, Value>> entries = firstInKeyOrder(waiting, most);
    begin();
    try {
        for (const auto& [path, value] : entries)
            write(path, value);
        endTransaction();
    } catch (const DatabaseError&) {
        rollback();
        throw;
    }
    for (const auto& entry : entries)
        waiting.remove(entry.first);
}

void LocalCache::foldAcknowledged(qsizetype most)
{
    try {
        writeInKeyOrder(m_acknowledged, most, [this](const QString& path, const Acknowledged& acknowledged) {
            m_foldAcknowledged->bind(1, path).bind(2, acknowledged.sequence).bind(3, acknowledged.version).run();
        });
    } catch (const DatabaseError&) {
        // Kept in memory, for the next part.
    }
}

void LocalCache::foldWhenIdle()
{
    // Destroying the alarm inside its own call is fine.
    m_foldAlarm.reset();
    if (m_acknowledged.isEmpty() && m_touched.isEmpty())
        return;
    using namespace std::chrono;
    const milliseconds sinceCommit(
        (m_clock.now().microsecondsSinceEpoch() - m_lastCommit.microsecondsSinceEpoch()) / 1000);
    if (m_inTransaction || sinceCommit < idleBeforeFold) {
        m_foldAlarm = m_clock.callAfter(std::max(idleBeforeFold - sinceCommit, milliseconds(1)),
                                        [this] { foldWhenIdle(); });
        return;
    }
    // A few milliseconds at a time, so a write that comes meanwhile waits for one part only.
    const qsizetype before = m_acknowledged.size() + m_touched.size();
    try {
        if (!m_acknowledged.isEmpty())
            foldAcknowledged(foldPart);
        else
            writeTouches(foldPart);
    } catch (const DatabaseError& error) {
        qWarning().noquote() << "⚠️ Cache use order not written:" << error.message();
        return;
    }
    const qsizetype after = m_acknowledged.size() + m_touched.size();
    if (after > 0 && after < before)
        m_foldAlarm = m_clock.callAfter(milliseconds(0), [this] { foldWhenIdle(); });
}

void LocalCache::foldLater()
{
    if (!m_foldAlarm)
        m_foldAlarm = m_clock.callAfter(idleBeforeFold, [this] { foldWhenIdle(); });
}

void LocalCache::remember(const QString& path, CacheRow row, qint64 size)
{
    // Rows with queued writes, which their acknowledgements read; a long offline queue keeps
    // only its first ones here.
    constexpr qsizetype bound = 4096;
    if (row.pending == 0 || (m_written.size() >= bound && !m_written.contains(path))) {
        m_written.remove(path);
        return;
    }
    // As row() reads it back.
    if (!row.exists)
        row.local.clear();
    if (!row.remoteExists)
        row.remote.clear();
    row.storedSize = size;
    m_written.insert(path, std::move(row));
}

void LocalCache::removeRow(const QString& path)
{
    const std::optional<CacheRow> existing = row(path);
    if (!existing)
        return;
    m_deleteRow->bind(1, path).run();
    m_touched.remove(path);
    m_written.remove(path);
    forgetAcknowledged(path);
    m_documentBytes -= existing->storedSize;
    reindex(path, existing->exists ? std::optional<QByteArray>(existing->local) : std::nullopt, CacheRow{});
}

QList<CachedDocument> LocalCache::documents(const QString& collection, bool group)
{
    SqliteStatement& select = group ? *m_selectGroup : *m_selectCollection;
    select.bind(1, collection);
    if (!group)
        select.bind(2, DocumentPaths::idOf(collection));
    QList<CachedDocument> documents;
    while (select.step()) {
        const QString path = select.text(0);
        documents.append({path, select.blob(1), m_queuedWritesPerPath.value(path).writes > 0, {}});
    }
    select.reset();
    return documents;
}

void LocalCache::reindex(const QString& path, const std::optional<QByteArray>& before, const CacheRow& row)
{
    if (!m_fieldIndex->covers(path))
        return;
    m_fieldIndex->update(path, before, row.exists ? std::optional<QByteArray>(row.local) : std::nullopt);
}

std::optional<QByteArray> LocalCache::indexedLocal(const QString& path)
{
    if (!m_fieldIndex->covers(path))
        return std::nullopt;
    return storedLocal(path);
}

std::optional<QByteArray> LocalCache::storedLocal(const QString& path)
{
    const auto written = m_written.constFind(path);
    if (written != m_written.constEnd())
        return written->exists ? std::optional<QByteArray>(written->local) : std::nullopt;
    SqliteStatement& select = *m_selectLocal;
    select.bind(1, path);
    std::optional<QByteArray> local;
    if (select.step())
        local = select.blob(0);
    select.reset();
    return local;
}

std::optional<QList<CachedDocument>> LocalCache::indexedDocuments(const QuerySpec& spec)
{
    m_indexLoads.clear();
    const std::optional<QList<QueryCandidate>> found = m_fieldIndex->read(spec);
    if (!found)
        return std::nullopt;
    QList<CachedDocument> documents;
    documents.reserve(found->size());
    for (const QueryCandidate& candidate : *found)
        documents.append(m_indexLoads.value(candidate.path));
    m_indexLoads.clear();
    return documents;
}

void LocalCache::touch(const QString& path)
{
    m_touched.insert(path, ++m_lastAccess);
    foldLater();
}

QStringList LocalCache::restoreWrittenSince(qint64 sequence)
{
    // Rare (a damaged queue, a file of the earlier layout): a full read of the rows is fine.
    struct Written
    {
        QString path;
        CacheRow row;
    };
    QList<Written> found;
    SqliteStatement& select = *m_selectWrittenSince;
    select.bind(1, sequence);
    while (select.step()) {
        Written written{select.text(0), {}};
        written.row.remoteExists = select.integer(1) != 0;
        written.row.remote = select.blob(2);
        written.row.remoteVersion = select.integer(3);
        written.row.storedSize = select.integer(4);
        found.append(std::move(written));
    }
    select.reset();
    QStringList stillQueued;
    for (Written& written : found) {
        if (m_queuedWritesPerPath.value(written.path).writes > 0) {
            stillQueued.append(written.path);
            continue;
        }
        if (written.row.remoteVersion < 0) {
            removeRow(written.path);
            continue;
        }
        CacheRow& row = written.row;
        row.exists = row.remoteExists;
        row.local = row.remote;
        putRow(written.path, row);
    }
    return stillQueued;
}

QList<StoredQueuedWrite> LocalCache::queuedWrites()
{
    SqliteStatement& select = *m_selectQueue;
    QList<StoredQueuedWrite> writes;
    while (select.step())
        writes.append({select.integer(0), select.text(1), select.blob(2)});
    select.reset();
    return writes;
}

qint64 LocalCache::addQueuedWrite(const QString& writeId, const QByteArray& operations)
{
    m_insertQueued->bind(1, writeId).bind(2, operations).run();
    return m_connection->lastInsertId();
}

void LocalCache::removeQueuedWrite(qint64 sequence)
{
    m_deleteQueued->bind(1, sequence).run();
}

void LocalCache::replaceQueuedWrite(qint64 sequence, const QByteArray& operations)
{
    m_replaceQueued->bind(1, sequence).bind(2, operations).run();
}

void LocalCache::begin()
{
    m_begin->run();
    m_inTransaction = true;
}

void LocalCache::commit()
{
    endTransaction();
    m_lastCommit = m_clock.now();
    // Writing them into their rows costs about a fifth of a write each: while writes keep coming
    // they wait, up to a bound of a few megabytes, past which each commit writes its own share.
    if (m_acknowledged.size() > acknowledgedBound)
        foldAcknowledged(m_acknowledged.size() - acknowledgedBound + foldPart);
    else if (!m_acknowledged.isEmpty())
        foldLater();
    evictOverLimit();
}

void LocalCache::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_written.clear();
    // Their rows are back as the acknowledgements left them.
    for (auto it = m_acknowledgedDropped.constBegin(); it != m_acknowledgedDropped.constEnd(); ++it) {
        if (!m_acknowledged.contains(it.key()))
            m_acknowledged.insert(it.key(), it.value());
    }
    m_acknowledgedDropped.clear();
    m_rollback->run();
    // The running totals may be off by what was rolled back; recount them.
    auto totals = m_connection->prepare("SELECT coalesce(sum(size), 0) FROM documents");
    if (totals->step())
        m_documentBytes = totals->integer(0);
    totals->reset();
}

void LocalCache::setSizeLimit(qint64 bytes)
{
    m_sizeLimit = bytes;
    evictOverLimit();
}

void LocalCache::writeTouches(qsizetype most)
{
    if (m_touched.isEmpty())
        return;
    writeInKeyOrder(m_touched, most,
                    [this](const QString& path, qint64 access) { m_touchRow->bind(1, path).bind(2, access).run(); });
}

void LocalCache::endTransaction()
{
    // A commit that changed no row (an acknowledgement, mostly) leaves the totals' page alone.
    const std::pair<qint64, qint64> totals{m_documentBytes, m_lastAccess};
    if (totals != m_savedTotals)
        m_saveTotals->bind(1, m_documentBytes).bind(2, m_lastAccess).run();
    m_commit->run();
    m_savedTotals = totals;
    m_inTransaction = false;
    m_acknowledgedDropped.clear();
}

void LocalCache::evictOverLimit()
{
    if (m_documentBytes <= m_sizeLimit)
        return;
    // Eviction only makes room: the changes before it stand, and their callers must hear so. A
    // failed eviction leaves the file larger until a later commit tries again.
    try {
        evict();
    } catch (const DatabaseError& error) {
        qWarning().noquote() << "⚠️ Cache eviction failed:" << error.message();
    }
}

void LocalCache::evict()
{
    // Down to nine tenths, so the next writes do not evict again at once.
    const qint64 target = m_sizeLimit / 10 * 9;
    begin();
    try {
        qint64 after = std::numeric_limits<qint64>::min();
        while (m_documentBytes > target) {
            QList<std::pair<QString, qint64>> oldest;
            SqliteStatement& select = *m_selectEvictable;
            select.bind(1, after);
            bool any = false;
            while (select.step()) {
                any = true;
                after = select.integer(2);
                const QString path = select.text(0);
                // A row a read used since its use was last written is among the newest.
                if (m_queuedWritesPerPath.value(path).writes == 0 && !m_touched.contains(path))
                    oldest.append({path, select.integer(1)});
            }
            select.reset();
            if (!any)
                break;
            for (const auto& [path, size] : oldest) {
                if (m_documentBytes <= target)
                    break;
                const std::optional<QByteArray> before = indexedLocal(path);
                m_deleteRow->bind(1, path).run();
                m_documentBytes -= size;
                forgetAcknowledged(path);
                reindex(path, before, CacheRow{});
            }
        }
        endTransaction();
    } catch (...) {
        rollback();
        throw;
    }
}
