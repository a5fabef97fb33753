#pragma once
#include "store/field_index.h"
#include "store/remote_store.h"
#include "store/sqlite_connection.h"

#include "core/data/db/write_applier.h"

#include <QHash>
#include <memory>

class Clock;

// The embedded store of record: documents in one SQLite file, each with its parent collection
// path and collection id indexed, its data in CBOR. Commits apply in one SQLite transaction with
// the clock's time as the server time; queries read the collection's rows and apply the same
// query rules as the demo engine. Queries ordered by a number or time field go through a field
// index. It answers on the calling thread; DocumentStoreThread runs it on a thread of its own.
class CloudDocumentStore final : public RemoteStore
{
public:
    // How long a commit id answers a repeat: a client that lost an acknowledgement sends the
    // commit again within this time, or the repeat applies as a new commit.
    static constexpr qint64 commitIdRetentionDays = 90;

    // Throws DatabaseError when the file cannot be opened or set up. Forgets the commit ids
    // older than the retention.
    CloudDocumentStore(const QString& filePath, const Clock& clock);
    ~CloudDocumentStore() override;

    QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) override;
    QCoro::Task<QList<std::optional<StoredDocument>>> getDocuments(QStringList paths) override;
    QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) override;
    QCoro::Task<qint64> count(QuerySpec spec) override;
    QCoro::Task<CommitResult> commit(CommitRequest request) override;
    QCoro::Task<CommitResult> commitJudged(CommitRequest request, QStringList reads, CommitJudge judge) override;
    QCoro::Task<StoreChangesSince> changesSince(ListenTarget target, qint64 after) override;

    quint64 addChangeListener(ChangeListener listener) override;
    void removeChangeListener(quint64 id) override;

    // The same work answered at once, for a caller that runs the store on a thread of its own:
    // a commit's changes come back in `changes` instead of going to the listeners.
    std::optional<StoredDocument> read(const QString& path);
    QList<std::optional<StoredDocument>> readAll(const QStringList& paths);
    QList<StoredDocument> query(const QuerySpec& spec);
    // A commit applied in one transaction, judged (when `judge` is given) on the documents at
    // `reads` as they are in it. A repeat of a commit that already applied is answered as it
    // was, unjudged: its own writes now stand where the judge would read, so a create sent
    // again would be judged an update.
    CommitResult applyJudged(CommitRequest& request, const QStringList& reads, const CommitJudge& judge,
                             QList<StoreChange>& changes);
    StoreChangesSince readChangesSince(const ListenTarget& target, qint64 after);
    // The last commit's sequence number; 0 before the first.
    qint64 lastSequence();
    // Its file's "synchronous" setting as SQLite reads it back (2: FULL, every commit on the disk
    // before its answer).
    qint64 synchronousSetting() { return m_connection.synchronousSetting(); }

private:
    struct Row
    {
        QByteArray data;
        qint64 version = 0;
        Timestamp updateTime;
    };

    std::optional<Row> readRow(const QString& path);
    std::optional<CommitResult> earlierCommit(const QString& id);
    QList<QueryCandidate> scan(const QuerySpec& spec, QHash<QString, std::pair<qint64, qint64>>& versions);
    void notify(const QList<StoreChange>& changes);

    const Clock& m_clock;
    WriteApplier m_applier;
    SqliteConnection m_connection;
    std::unique_ptr<SqliteStatement> m_selectDocument;
    std::unique_ptr<SqliteStatement> m_selectCollection;
    std::unique_ptr<SqliteStatement> m_selectGroup;
    std::unique_ptr<SqliteStatement> m_upsertDocument;
    std::unique_ptr<SqliteStatement> m_deleteDocument;
    std::unique_ptr<SqliteStatement> m_selectCommit;
    std::unique_ptr<SqliteStatement> m_lastSequence;
    std::unique_ptr<SqliteStatement> m_insertRemoved;
    std::unique_ptr<SqliteStatement> m_deleteRemoved;
    std::unique_ptr<SqliteStatement> m_selectRemoved;
    std::unique_ptr<SqliteStatement> m_selectRemovedIn;
    std::unique_ptr<SqliteStatement> m_selectRemovedInGroup;
    // Deletions before this sequence number are forgotten: older resume points are stale.
    qint64 m_removedHorizon = 0;
    std::unique_ptr<SqliteStatement> m_insertCommit;
    std::unique_ptr<SqliteStatement> m_begin;
    std::unique_ptr<SqliteStatement> m_commit;
    std::unique_ptr<SqliteStatement> m_rollback;
    std::unique_ptr<FieldIndex> m_index;
    // The version and update time of each row an indexed read loaded.
    QHash<QString, std::pair<qint64, Timestamp>> m_indexLoads;
    StoreChangeListeners m_listeners;
};
