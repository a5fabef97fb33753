#pragma once
#include "core/data/db/database_error.h"
#include "core/data/db/query_definition.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/write_operation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// A document as the store of record holds it. The version is the sequence number of the
// commit that last wrote it.
struct StoredDocument
{
    QString path;
    QVariantMap data;
    qint64 version = 0;
    Timestamp updateTime;
};

// One document a commit changed: its data as the store encoded it (DocumentCodec), none when
// it was deleted.
struct StoreChange
{
    QString path;
    std::optional<QByteArray> data;
    qint64 version = 0;
};

// What a transaction read: the commit fails with Aborted unless the document is still at this
// version (0: it must still be missing).
struct CommitPrecondition
{
    QString path;
    qint64 version = 0;

    // The failure of a commit whose transaction read this document before its last change.
    DatabaseError stale() const
    {
        return DatabaseError(DatabaseError::Kind::Aborted,
                             QStringLiteral("The document changed since the transaction read it: ") + path);
    }
};

// Writes applied together or not at all. A commit with an id is applied once: sending it again
// (after a lost acknowledgement) answers with the first result and changes nothing.
struct CommitRequest
{
    QString id;
    QList<WriteOperation> writes;
    QList<CommitPrecondition> preconditions;
    // For each write, when not empty: the document a whole set without field transforms makes,
    // as DocumentCodec encodes it, so that the store stores it without encoding it again; that
    // write's data may then be left empty.
    QList<QByteArray> documents = {};
};

// What a listen follows: one document, or the documents of a query's collection (or group).
struct ListenTarget
{
    bool document = false;
    QString path;      // the document's path; for a query, spec.path
    QuerySpec spec;

    static ListenTarget ofDocument(QString path) { return {true, std::move(path), {}}; }
    static ListenTarget ofQuery(QuerySpec spec) { return {false, spec.path, std::move(spec)}; }
};

// What changed in a target after a resume point: every document of its collection (or the
// document) written since, and every one deleted since (without data). `sequence` is the
// store's last commit when it was read: the resume point to come back with.
struct StoreChangesSince
{
    QList<StoreChange> changes;
    qint64 sequence = 0;
};

struct CommitResult
{
    qint64 sequence = 0;
    Timestamp commitTime;   // the server time of its server timestamps
    bool alreadyApplied = false;
    // What it changed, as the store's listeners are told it (none for a repeat): a client
    // across a network learns its own documents' new versions from the answer.
    QList<StoreChange> changes = {};
};

// The store of record as the cloud database client sees it: the embedded store here, a hosted
// one over the network later. Writes carry field transforms in the cloud form
// (FieldTransform); each call fails with DatabaseError.
class RemoteStore
{
public:
    using ChangeListener = std::function<void(const QList<StoreChange>&)>;

    virtual ~RemoteStore() = default;

    virtual QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) = 0;
    // The documents at these paths, in their order (none where missing). A store across a
    // thread or a network reads them in one call.
    virtual QCoro::Task<QList<std::optional<StoredDocument>>> getDocuments(QStringList paths)
    {
        QList<std::optional<StoredDocument>> documents;
        documents.reserve(paths.size());
        for (const QString& path : paths)
            documents.append(co_await getDocument(path));
        co_return documents;
    }
    virtual QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) = 0;
    virtual QCoro::Task<qint64> count(QuerySpec spec) = 0;
    virtual QCoro::Task<CommitResult> commit(CommitRequest request) = 0;
    // A commit judged in the step that applies it: `judge` gets the documents at `reads` as they
    // are then (none where missing), and refuses the commit by throwing or adds preconditions to
    // it. A store on a thread of its own reads, judges and applies in one call there, so nothing
    // lands in between and `judge` runs on that thread.
    using CommitJudge = std::function<void(const QList<std::optional<StoredDocument>>& read, CommitRequest& request)>;
    virtual QCoro::Task<CommitResult> commitJudged(CommitRequest request, QStringList reads, CommitJudge judge)
    {
        const QList<std::optional<StoredDocument>> read = co_await getDocuments(std::move(reads));
        judge(read, request);
        CommitResult result = co_await commit(std::move(request));
        co_return result;
    }
    // After 0: the target's documents as they are now. Fails with a State error when the store
    // no longer knows every deletion after that point (or never reached it): the resume point
    // is stale and the target has to be read whole.
    virtual QCoro::Task<StoreChangesSince> changesSince(ListenTarget target, qint64 after) = 0;

    // Called after every commit that changed documents, with what it changed.
    virtual quint64 addChangeListener(ChangeListener listener) = 0;
    virtual void removeChangeListener(quint64 id) = 0;

    // What the client watches, for as long as it watches it. A store in the same program
    // reports every change to its listeners and needs no telling; one across a network sends
    // the changes of followed targets only, and calls `ended` when the store ended a follow
    // (the caller may no longer read it).
    using FollowEnded = std::function<void(const DatabaseError&)>;
    virtual quint64 follow(const ListenTarget& target, FollowEnded ended)
    {
        Q_UNUSED(target);
        Q_UNUSED(ended);
        return 0;
    }
    virtual void unfollow(quint64 id) { Q_UNUSED(id); }
};

// The change listeners of a store, called at once on the notifying thread.
class StoreChangeListeners
{
public:
    quint64 add(RemoteStore::ChangeListener listener)
    {
        const quint64 id = ++m_nextListener;
        m_listeners.insert(id, std::move(listener));
        return id;
    }
    void remove(quint64 id) { m_listeners.remove(id); }
    void notify(const QList<StoreChange>& changes) const
    {
        // A listener may remove itself or others while it runs.
        const QHash<quint64, RemoteStore::ChangeListener> listeners = m_listeners;
        for (auto it = listeners.constBegin(); it != listeners.constEnd(); ++it) {
            if (m_listeners.contains(it.key()))
                it.value()(changes);
        }
    }

private:
    QHash<quint64, RemoteStore::ChangeListener> m_listeners;
    quint64 m_nextListener = 0;
};
