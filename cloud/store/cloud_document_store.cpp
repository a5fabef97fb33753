/*
 * Keeps documents as encoded blobs in SQLite and serves reads, queries, commits and resumable
 * listens from them. A commit runs in one transaction: it takes the next number from `commits`,
 * stores it as the version of the documents it writes or in `removed` for those it deletes, keeps
 * the field index in step, and tells listeners only after it has landed. A resumed listen finds
 * what it missed by comparing those numbers with its resume point. The prepared statements are
 * shared members, so code that steps through one resets it when done.
 */
#include "store/cloud_document_store.h"

#include "store/document_codec.h"

#include "core/data/db/database_error.h"
#include "core/data/db/document_paths.h"
#include "core/data/db/query_reader.h"
#include "core/utils/clock.h"

namespace {

DatabaseError missingDocument(const QString& path)
{
    return {DatabaseError::Kind::NotFound, QStringLiteral("No document to update: ") + path};
}

// The document a whole set makes, encoded; nothing when the data holds field transforms or a
// value the applier reports.
std::optional<QByteArray> plainDocument(const QVariantMap& data)
{
    bool hasTransforms = false;
    QByteArray bytes;
    try {
        bytes = DocumentCodec::encodeWriteData(data, &hasTransforms);
    } catch (const DatabaseError&) {
        // Swallowed here because the caller then sends the write through the applier, which
        // reports the fault itself.
        return std::nullopt;
    }
    if (hasTransforms)
        return std::nullopt;
    return bytes;
}

}  // namespace

CloudDocumentStore::CloudDocumentStore(const QString& filePath, const Clock& clock)
    : m_clock(clock), m_applier(DatabaseEngine::FieldValueForm::Cloud),
      // A commit is answered once on the disk: a till forgets a write the store acknowledged.
      m_connection(filePath, SqliteConnection::Durability::Full)
{
    m_connection.run("CREATE TABLE IF NOT EXISTS documents ("
                     " path TEXT PRIMARY KEY,"
                     " collection TEXT NOT NULL,"
                     " collection_id TEXT NOT NULL,"
                     " data BLOB NOT NULL,"
                     " version INTEGER NOT NULL,"
                     " update_time INTEGER NOT NULL)");
    m_connection.run("CREATE INDEX IF NOT EXISTS documents_by_collection ON documents (collection)");
    m_connection.run("CREATE INDEX IF NOT EXISTS documents_by_collection_id ON documents (collection_id)");
    // Every commit gets the next sequence number; its id, when given, makes a repeat a no-op.
    m_connection.run("CREATE TABLE IF NOT EXISTS commits ("
                     " sequence INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " id TEXT UNIQUE,"
                     " commit_time INTEGER NOT NULL)");
    // What was deleted, and when, so that a listen resumed after a deletion hears of it.
    m_connection.run("CREATE TABLE IF NOT EXISTS removed ("
                     " path TEXT PRIMARY KEY,"
                     " collection TEXT NOT NULL,"
                     " collection_id TEXT NOT NULL,"
                     " sequence INTEGER NOT NULL)");
    m_connection.run("CREATE TABLE IF NOT EXISTS store_meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    m_selectDocument = m_connection.prepare("SELECT data, version, update_time FROM documents WHERE path = ?1");
    m_selectCollection =
        m_connection.prepare("SELECT path, data, version, update_time FROM documents WHERE collection = ?1");
    m_selectGroup =
        m_connection.prepare("SELECT path, data, version, update_time FROM documents WHERE collection_id = ?1");
    m_upsertDocument = m_connection.prepare(
        "INSERT INTO documents (path, collection, collection_id, data, version, update_time)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
        " ON CONFLICT (path) DO UPDATE SET data = excluded.data, version = excluded.version,"
        " update_time = excluded.update_time");
    m_deleteDocument = m_connection.prepare("DELETE FROM documents WHERE path = ?1");
    m_selectCommit = m_connection.prepare("SELECT sequence, commit_time FROM commits WHERE id = ?1");
    m_insertCommit = m_connection.prepare("INSERT INTO commits (id, commit_time) VALUES (?1, ?2)");
    m_begin = m_connection.prepare("BEGIN IMMEDIATE");
    m_commit = m_connection.prepare("COMMIT");
    m_rollback = m_connection.prepare("ROLLBACK");
    m_lastSequence = m_connection.prepare("SELECT seq FROM sqlite_sequence WHERE name = 'commits'");
    m_insertRemoved = m_connection.prepare(
        "INSERT OR REPLACE INTO removed (path, collection, collection_id, sequence) VALUES (?1, ?2, ?3, ?4)");
    m_deleteRemoved = m_connection.prepare("DELETE FROM removed WHERE path = ?1");
    m_selectRemoved = m_connection.prepare("SELECT path, sequence FROM removed WHERE path = ?1 AND sequence > ?2");
    m_selectRemovedIn =
        m_connection.prepare("SELECT path, sequence FROM removed WHERE collection = ?1 AND sequence > ?2");
    m_selectRemovedInGroup =
        m_connection.prepare("SELECT path, sequence FROM removed WHERE collection_id = ?1 AND sequence > ?2");

    // The sequence numbers stay: AUTOINCREMENT never gives a pruned number again. Deletions
    // are kept as long as commit ids, and resume points before them become stale.
    const qint64 retention =
        m_clock.now().microsecondsSinceEpoch() - commitIdRetentionDays * 86400 * qint64(1000000);
    // The highest sequence about to be pruned, which must be read before the commits are deleted
    // below. With commits 1 to 40 older than the retention time, deletion records up to 40 go and
    // the horizon becomes 40.
    std::unique_ptr<SqliteStatement> lastPruned =
        m_connection.prepare("SELECT max(sequence) FROM commits WHERE commit_time < ?1");
    lastPruned->bind(1, retention);
    const qint64 pruned = lastPruned->step() ? lastPruned->integer(0) : 0;
    lastPruned->reset();
    std::unique_ptr<SqliteStatement> horizon = m_connection.prepare("SELECT value FROM store_meta WHERE key = 'removed_horizon'");
    m_removedHorizon = horizon->step() ? horizon->integer(0) : 0;
    horizon->reset();
    // The horizon only moves forward: a start that finds nothing newer to prune keeps the stored
    // one. It is saved because the commits it came from are deleted.
    if (pruned > m_removedHorizon) {
        m_connection.prepare("DELETE FROM removed WHERE sequence <= ?1")->bind(1, pruned).run();
        m_removedHorizon = pruned;
        m_connection.prepare("INSERT OR REPLACE INTO store_meta (key, value) VALUES ('removed_horizon', ?1)")
            ->bind(1, pruned)
            .run();
    }
    // The commits go last because the horizon is worked out from them: if a start stops before
    // this point, a later one finds them again and repeats the pruning.
    m_connection.prepare("DELETE FROM commits WHERE commit_time < ?1")->bind(1, retention).run();
    // Built after the tables and statements above, since its two callbacks use them. The first
    // loads one document by path and notes its version and time in `m_indexLoads`, which `query`
    // needs because an index result is used only for its path and data.
    m_index = std::make_unique<FieldIndex>(
        m_connection,
        [this](const QString& path) -> std::optional<QVariantMap> {
            std::optional<StoredDocument> document = read(path);
            if (!document)
                return std::nullopt;
            m_indexLoads.insert(path, {document->version, document->updateTime});
            return std::optional<QVariantMap>(std::move(document->data));
        },
        [this](const QString& collection, const FieldIndex::RowVisitor& visit) {
            SqliteStatement& select = *m_selectCollection;
            select.bind(1, collection);
            FieldIndex::visitRows(select, visit);
        });
}

CloudDocumentStore::~CloudDocumentStore() = default;

// None of the store's tasks awaits anything: the SQLite work is done by the time the caller has
// the task.
QCoro::Task<std::optional<StoredDocument>> CloudDocumentStore::getDocument(QString path)
{
    std::optional<StoredDocument> document = read(path);
    co_return document;
}

QCoro::Task<QList<std::optional<StoredDocument>>> CloudDocumentStore::getDocuments(QStringList paths)
{
    QList<std::optional<StoredDocument>> documents = readAll(paths);
    co_return documents;
}

QCoro::Task<QList<StoredDocument>> CloudDocumentStore::runQuery(QuerySpec spec)
{
    QList<StoredDocument> documents = query(spec);
    co_return documents;
}

QCoro::Task<StoreChangesSince> CloudDocumentStore::changesSince(ListenTarget target, qint64 after)
{
    StoreChangesSince changes = readChangesSince(target, after);
    co_return changes;
}

QCoro::Task<qint64> CloudDocumentStore::count(QuerySpec spec)
{
    co_return qint64(query(spec).size());
}

QCoro::Task<CommitResult> CloudDocumentStore::commit(CommitRequest request)
{
    return commitJudged(std::move(request), {}, {});
}

QCoro::Task<CommitResult> CloudDocumentStore::commitJudged(CommitRequest request, QStringList reads, CommitJudge judge)
{
    QList<StoreChange> changes;
    // Throws when the commit is refused, so nothing after it runs and listeners hear only of
    // commits that landed. A repeat of an earlier commit leaves `changes` empty and is not
    // announced again.
    CommitResult result = applyJudged(request, reads, judge, changes);
    result.changes = changes;
    notify(changes);
    co_return result;
}

quint64 CloudDocumentStore::addChangeListener(ChangeListener listener)
{
    return m_listeners.add(std::move(listener));
}

void CloudDocumentStore::removeChangeListener(quint64 id)
{
    m_listeners.remove(id);
}

std::optional<CloudDocumentStore::Row> CloudDocumentStore::readRow(const QString& path)
{
    SqliteStatement& select = *m_selectDocument;
    select.bind(1, path);
    if (!select.step()) {
        select.reset();
        return std::nullopt;
    }
    Row row{select.blob(0), select.integer(1), Timestamp::fromMicroseconds(select.integer(2))};
    select.reset();
    return row;
}

std::optional<StoredDocument> CloudDocumentStore::read(const QString& path)
{
    const std::optional<Row> row = readRow(path);
    if (!row)
        return std::nullopt;
    return StoredDocument{path, DocumentCodec::decode(row->data, path), row->version, row->updateTime};
}

QList<std::optional<StoredDocument>> CloudDocumentStore::readAll(const QStringList& paths)
{
    QList<std::optional<StoredDocument>> documents;
    documents.reserve(paths.size());
    for (const QString& path : paths)
        documents.append(read(path));
    return documents;
}

QList<QueryCandidate> CloudDocumentStore::scan(const QuerySpec& spec, QHash<QString, std::pair<qint64, qint64>>& versions)
{
    SqliteStatement& select = spec.group ? *m_selectGroup : *m_selectCollection;
    select.bind(1, spec.path);
    // The rows are gathered and the statement is reset before decoding, so a row that fails to
    // decode cannot leave the shared statement in the middle of its scan.
    QList<std::pair<QString, QByteArray>> rows;
    while (select.step()) {
        rows.append({select.text(0), select.blob(1)});
        versions.insert(select.text(0), {select.integer(2), select.integer(3)});
    }
    select.reset();
    QList<QueryCandidate> candidates;
    candidates.reserve(rows.size());
    for (const auto& [path, bytes] : rows)
        candidates.append({path, DocumentCodec::decode(bytes, path)});
    return candidates;
}

QList<StoredDocument> CloudDocumentStore::query(const QuerySpec& spec)
{
    QList<StoredDocument> documents;
    // The index loads documents through the callback that fills this map; entries left from loads
    // outside a query are dropped first.
    m_indexLoads.clear();
    // Without an answer from the index, the code below scans the whole collection or group and
    // lets `QueryReader` work out the result.
    if (std::optional<QList<QueryCandidate>> indexed = m_index->read(spec)) {
        for (QueryCandidate& candidate : *indexed) {
            const auto [version, updateTime] = m_indexLoads.value(candidate.path);
            documents.append({candidate.path, std::move(candidate.data), version, updateTime});
        }
        m_indexLoads.clear();
        return documents;
    }
    QHash<QString, std::pair<qint64, qint64>> versions;
    for (QueryCandidate& candidate : QueryReader(spec).read(scan(spec, versions))) {
        const auto [version, updateTime] = versions.value(candidate.path);
        documents.append({candidate.path, std::move(candidate.data), version, Timestamp::fromMicroseconds(updateTime)});
    }
    return documents;
}

std::optional<CommitResult> CloudDocumentStore::earlierCommit(const QString& id)
{
    // A commit without an id cannot be recognised again. It is stored with NULL, which a UNIQUE
    // column accepts any number of times.
    if (id.isEmpty())
        return std::nullopt;
    SqliteStatement& select = *m_selectCommit;
    select.bind(1, id);
    std::optional<CommitResult> earlier;
    if (select.step())
        earlier = CommitResult{select.integer(0), Timestamp::fromMicroseconds(select.integer(1)), true};
    select.reset();
    return earlier;
}

CommitResult CloudDocumentStore::applyJudged(CommitRequest& request, const QStringList& reads, const CommitJudge& judge,
                                             QList<StoreChange>& changes)
{
    // Outside the try: when the transaction cannot begin there is nothing to roll back.
    m_begin->run();
    try {
        // Looked up before the judge and the preconditions: a client repeating a commit that
        // landed must get its first result, even though its own writes have since moved the
        // versions it checked against.
        if (std::optional<CommitResult> earlier = earlierCommit(request.id)) {
            m_rollback->run();
            return *earlier;
        }
        // Read in the commit's own transaction: the reads share its one lock, and nothing lands
        // between them and the write.
        if (judge)
            judge(readAll(reads), request);
        for (const CommitPrecondition& precondition : request.preconditions) {
            // A missing document counts as version 0 and stored ones start at 1, so a precondition
            // of 0 means the document must not exist yet. A document at version 7 passes only a
            // precondition of 7.
            const std::optional<Row> current = readRow(precondition.path);
            if ((current ? current->version : 0) != precondition.version)
                throw precondition.stale();
        }

        const Timestamp now = m_clock.now();
        if (request.id.isEmpty())
            m_insertCommit->bindNull(1);
        else
            m_insertCommit->bind(1, request.id);
        m_insertCommit->bind(2, now.microsecondsSinceEpoch()).run();
        // The row id SQLite has just assigned is the commit's sequence, and becomes the version of
        // the documents it writes. It is read at once, before other inserts can change it.
        const CommitResult result{m_connection.lastInsertId(), now, false};

        QHash<QString, qsizetype> changeIndex;
        changeIndex.reserve(request.writes.size());
        for (qsizetype i = 0; i < request.writes.size(); ++i) {
            const WriteOperation& operation = request.writes.at(i);
            // A whole set replaces the stored bytes unread, so it also mends a malformed row;
            // without transforms its data is the document as it is, encoded once.
            const bool wholeSet = operation.kind == WriteOperation::Kind::Set && !operation.merge;
            // `documents` may be shorter than `writes`; a whole set with no bytes there is encoded
            // here from its data. Bytes that are given for one are stored as they came.
            const QByteArray given = i < request.documents.size() ? request.documents.at(i) : QByteArray();
            std::optional<QByteArray> bytes = !wholeSet        ? std::nullopt
                                              : given.isEmpty() ? plainDocument(operation.data)
                                                                : std::optional<QByteArray>(given);
            const QString parent = DocumentPaths::parentOf(operation.path);
            // An indexed document's old entry comes from its stored form.
            const bool indexed = m_index->covers(operation.path);
            // Read inside the transaction, so a second write to the same path builds on the first.
            // The read is skipped for a whole set that no index covers, as nothing needs the old
            // form.
            const std::optional<Row> current = wholeSet && !indexed ? std::nullopt : readRow(operation.path);
            const std::optional<QByteArray> before = current ? std::optional<QByteArray>(current->data) : std::nullopt;
            if (operation.kind == WriteOperation::Kind::Delete) {
                m_deleteDocument->bind(1, operation.path).run();
                // Only a document that was there leaves a deletion record and a change; deleting a
                // missing one alters nothing a listener could have seen.
                if (current)
                    m_insertRemoved->bind(1, operation.path)
                        .bind(2, parent)
                        .bind(3, DocumentPaths::idOf(parent))
                        .bind(4, result.sequence)
                        .run();
                if (indexed)
                    m_index->update(operation.path, before, std::nullopt);
                if (!current)
                    continue;
            } else {
                std::optional<QVariantMap> next;
                // No ready bytes means an update, a merge, or a set the applier must work out.
                // Only an update insists on a stored document; the others may start from nothing.
                if (!bytes) {
                    if (operation.kind == WriteOperation::Kind::Update && !current)
                        throw missingDocument(operation.path);
                    if (current)
                        next = DocumentCodec::decode(current->data, operation.path);
                    m_applier.applyOperation(next, operation, now);
                    bytes = DocumentCodec::encode(*next);
                }
                // A document written again must lose its deletion record, or a resumed listen
                // would report it as both changed and removed.
                m_deleteRemoved->bind(1, operation.path).run();
                m_upsertDocument->bind(1, operation.path)
                    .bind(2, parent)
                    .bind(3, DocumentPaths::idOf(parent))
                    .bind(4, *bytes)
                    .bind(5, result.sequence)
                    .bind(6, now.microsecondsSinceEpoch())
                    .run();
                if (indexed)
                    m_index->update(operation.path, before, bytes);
            }
            // For a delete `bytes` is still empty, which is how a change says the document is
            // gone.
            StoreChange change{operation.path, std::move(bytes), result.sequence};
            const auto at = changeIndex.constFind(operation.path);
            if (at != changeIndex.constEnd()) {
                // Each path has one change, holding its last state in the place of its first: sets
                // of a, b and a again report a in its second form, then b.
                changes[*at] = std::move(change);
            } else {
                changeIndex.insert(operation.path, changes.size());
                changes.append(std::move(change));
            }
        }
        m_commit->run();
        return result;
    } catch (...) {
        // The changes gathered so far never landed. Rolling back also undoes the commit's own
        // record, so the same id can be tried again.
        changes.clear();
        m_rollback->run();
        throw;
    }
}

qint64 CloudDocumentStore::lastSequence()
{
    SqliteStatement& select = *m_lastSequence;
    // SQLite's own AUTOINCREMENT counter is used, not max(sequence), because pruning may have
    // emptied `commits`. It has no row until the first commit, which gives 0.
    const qint64 sequence = select.step() ? select.integer(0) : 0;
    select.reset();
    return sequence;
}

StoreChangesSince CloudDocumentStore::readChangesSince(const ListenTarget& target, qint64 after)
{
    StoreChangesSince since;
    since.sequence = lastSequence();
    // Zero is a fresh listen and passes. With a horizon of 40 and a last sequence of 90, 39 is
    // stale, since deletions up to 40 are no longer recorded; 40 to 90 pass; 91 names a commit
    // this store does not have.
    if (after < 0 || after > since.sequence || (after > 0 && after < m_removedHorizon))
        throw DatabaseError(DatabaseError::Kind::State,
                            QStringLiteral("The resume point %1 is stale: this store keeps the changes after %2 up "
                                           "to %3; listen again without one.")
                                .arg(after)
                                .arg(m_removedHorizon)
                                .arg(since.sequence));
    const auto takeRemoved = [&](SqliteStatement& select) {
        // A fresh listen knows no documents yet, so there are no removals to tell it of.
        if (after == 0) {
            select.reset();
            return;
        }
        while (select.step())
            since.changes.append({select.text(0), std::nullopt, select.integer(1)});
        select.reset();
    };
    if (target.document) {
        if (const std::optional<Row> row = readRow(target.path); row && row->version > after)
            since.changes.append({target.path, row->data, row->version});
        m_selectRemoved->bind(1, target.path).bind(2, after);
        takeRemoved(*m_selectRemoved);
        return since;
    }
    SqliteStatement& select = target.spec.group ? *m_selectGroup : *m_selectCollection;
    select.bind(1, target.spec.path);
    while (select.step()) {
        // The version is the sequence of the commit that last wrote the document, so this keeps
        // what the listener has not seen. The query's filters are not applied here: the changes
        // cover its whole collection or group.
        if (select.integer(2) > after)
            since.changes.append({select.text(0), select.blob(1), select.integer(2)});
    }
    select.reset();
    SqliteStatement& removed = target.spec.group ? *m_selectRemovedInGroup : *m_selectRemovedIn;
    removed.bind(1, target.spec.path).bind(2, after);
    takeRemoved(removed);
    return since;
}

void CloudDocumentStore::notify(const QList<StoreChange>& changes)
{
    // A commit with no writes, or only deletes of missing documents, wakes no listener.
    if (!changes.isEmpty())
        m_listeners.notify(changes);
}
