#pragma once
#include "local_cache.h"

#include "store/remote_store.h"

#include "core/async/completion.h"
#include "core/async/retry_pause.h"
#include "core/data/db/database_engine.h"
#include "core/data/db/database_sync_events.h"
#include "core/data/db/watch_index.h"
#include "core/data/db/write_applier.h"

#include <QObject>
#include <deque>
#include <map>
#include <memory>

class Clock;
class ClockAlarm;

// The cloud database client: the database API over a store of record it reaches through a
// RemoteStore, with a cache on disk in between. A write lands in the cache at once (reads and
// streams see it, with hasPendingWrites) and in the durable queue, which sends it to the store
// under its own id until the store acknowledges it, so a write is applied once also when an
// acknowledgement is lost or the program stops. The write's task completes on the
// acknowledgement; a rejection takes the write out of the cache again and is reported through
// syncEvents(). Reads go to the store and fall back to the cache while the link is down (or
// use the source asked for); transactions need the link. Everything runs on the calling
// thread's event loop.
class CloudDatabase final : public DatabaseEngine
{
public:
    // Opens the cache file (made when missing; set aside and made anew when unreadable) and
    // starts sending what it still queues. Throws DatabaseError when no cache file can be made.
    static std::shared_ptr<CloudDatabase> open(const QString& cacheFilePath, std::shared_ptr<RemoteStore> remote,
                                               Clock& clock);
    // The cache file of a signed-in project: one per project in the data folder, the project id
    // encoded so that it names a file there and nothing else.
    static QString cacheFilePath(const QString& dataFolder, const QString& projectId);
    ~CloudDatabase() override;

    bool isOnline() const { return m_online; }
    int pendingWriteCount() const { return int(m_queue.size()); }
    // Tries the store of record now (queued writes, live streams) rather than at the next retry;
    // for a connectivity report that the device is online again.
    void reconnect();

    FieldValueForm fieldValueForm() const override { return FieldValueForm::Cloud; }
    void checkDocumentPath(const QString& path) const override;
    void checkCollectionPath(const QString& path) const override;
    void checkCollectionId(const QString& collectionId) const override;
    QString newDocumentId() override;

    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override;
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override;
    QCoro::Task<qint64> count(QuerySpec spec, Source source) override;
    SnapshotStream<DocumentSnapshot> documentSnapshots(DocumentReference reference,
                                                       bool includeMetadataChanges) override;
    SnapshotStream<QuerySnapshot> querySnapshots(QuerySpec spec, bool includeMetadataChanges) override;

    QCoro::Task<> write(WriteOperation operation) override;
    std::shared_ptr<WriteBatchBackend> batch() override;
    QCoro::Task<> runTransaction(TransactionHandler handler) override;
    QCoro::Task<> waitForPendingWrites() override;
    void applySettings(const DatabaseSettings& settings) override;
    DatabaseSyncEvents* syncEvents() override { return &m_events; }

    DatabaseError missingDocumentError(const QString& path) const override;
    DatabaseError unavailable(Surface surface, const QString& member) const override;

    // Used by the batch and the transaction of this database.
    // `documents`, for each operation when not empty: the document of a whole set without
    // transforms, encoded, its data left empty.
    QCoro::Task<> enqueue(QList<WriteOperation> operations, QList<QByteArray> documents = {});
    QCoro::Task<std::optional<StoredDocument>> readForTransaction(QString path);
    static DatabaseError otherDatabase();

private:
    // The store's version of a document as the cache row keeps it.
    struct ReceivedState
    {
        bool exists = false;
        QByteArray bytes;
        qint64 version = 0;
    };

    // The store's answer to a write that was sent, once it has come.
    struct Sending
    {
        Completion answered;
        std::optional<CommitResult> result;
        std::exception_ptr failure;
    };

    struct QueuedWrite
    {
        qint64 sequence = 0;
        QString writeId;
        QList<WriteOperation> operations;
        // For each operation, when not empty: the document its whole set makes, encoded, with
        // the operation's own data dropped, so that a long queue holds each document once.
        QList<QByteArray> documents;
        // For each operation, when true: a whole set kept in the queue on disk without its
        // document, which is its cache row's as long as no later write names the document.
        QList<bool> referenced;
        QSet<QString> paths;
        Completion completion;
        // The store's versions of the documents only this write keeps pending, as they came
        // while it was being sent (its own changes, mostly). They reach the cache rows with the
        // write's acknowledgement or rejection, in one change of each row; a restart loses
        // them, and the acknowledgement of the write sent again reads them anew.
        QHash<QString, ReceivedState> received;
        // Set from the moment the write is sent until it leaves the queue, or until the link
        // goes down (it is then sent again, under the same id).
        std::shared_ptr<Sending> sending;
    };

    // The store's version of a document as a read or a change brought it.
    struct RemoteState
    {
        QString path;
        std::optional<QByteArray> data;   // encoded; none when the store does not hold it
        qint64 version = 0;               // 0 for a document the store does not hold
    };

    struct ViewDocument
    {
        QString path;
        QVariantMap data;
        bool pending = false;
        QByteArray bytes;   // the cached form, to tell a change from a repeat
    };

    struct Listener
    {
        bool document = false;
        bool includeMetadata = false;
        DocumentReference reference;
        QuerySpec spec;
        std::weak_ptr<StreamChannel<DocumentSnapshot>> documentChannel;
        std::weak_ptr<StreamChannel<QuerySnapshot>> queryChannel;
        quint64 follow = 0;    // the store's follow of its target
        bool synced = false;   // read from the store since the link last went down
        bool emitted = false;
        QList<ViewDocument> last;
        SnapshotMetadata lastMetadata;
    };

    CloudDatabase(const QString& cacheFilePath, std::shared_ptr<RemoteStore> remote, Clock& clock);
    std::shared_ptr<CloudDatabase> self();
    void loadQueue();
    // The documents a stored write keeps by reference, from their rows; throws DatabaseError
    // when a row does not hold the write's document.
    void takeReferencedDocuments(QueuedWrite& write);
    // Puts the write into the cache and the queue; throws, keeping nothing, when it cannot.
    Completion queueWrite(QList<WriteOperation> operations, QList<QByteArray> documents);
    // The queued writes that keep the documents of `paths` only in their rows, kept on disk
    // with those documents from now on: as the queue will hold them once the cache commits.
    QHash<qint64, QList<bool>> copyReferencedDocuments(const QStringList& paths);
    QueuedWrite* queuedWrite(qint64 sequence);
    bool isPending(const QString& path) const { return m_queuedDocuments.contains(path); }

    // Reads of the cache, as reads see it.
    std::optional<std::optional<ViewDocument>> cachedDocument(const QString& path);
    QList<ViewDocument> cachedQuery(const QuerySpec& spec);
    QList<ViewDocument> mergedWithPending(const QuerySpec& spec, const QList<StoredDocument>& fromStore);
    // A call to the store, noting whether the link answered.
    template <typename T>
    QCoro::Task<T> fromStore(QCoro::Task<T> call);
    // Whether a read of this source goes to the cache without asking the store.
    bool readsCache(Source source) const;
    // The store's answer to a read; empty when the link is down and a default read is to fall
    // back to the cache. A server read fails offline with `what`; any other failure is the
    // store's answer and goes to the caller.
    template <typename T>
    static QCoro::Task<std::optional<T>> serverAnswer(QCoro::Task<T> read, Source source, QString what);
    QCoro::Task<std::optional<StoredDocument>> fetchDocument(QString path);
    QCoro::Task<QList<StoredDocument>> fetchQuery(QuerySpec spec);

    // The store's versions into the cache; documents with queued writes keep showing them.
    // `emitNow`: the listeners of what changed get their snapshots before this returns.
    void storeRemote(const QList<RemoteState>& states, bool emitNow = false);
    // `news`: documents the store told of while the answer travelled, which it may predate.
    void forgetMissingFrom(const QuerySpec& spec, const QList<StoredDocument>& fromStore, const QSet<QString>& news);
    // The store told of the document's version (a change, an answer, an acknowledgement).
    void heardOf(const QString& path);
    void onRemoteChanges(const QList<StoreChange>& changes);
    // The document as the store's version with every queued write but `skipped` on top.
    void rebuildView(const QString& path, CacheRow& row, qint64 skipped) const;
    // The write being sent when it is the only queued write of the document.
    QueuedWrite* onlySending(const QString& path);
    // The write that keeps a store's version of the document it received while being sent.
    QueuedWrite* keepingReceived(const QString& path);
    // The store's version a queued write holds for the row, put into it unless the row's own is newer.
    static void takeReceived(const QHash<QString, ReceivedState>& received, const QString& path, CacheRow& row);

    // Sends the first queued writes that are not sent yet, so that the store applies the next
    // ones while the client takes the answers to the first.
    void sendAhead();
    static QCoro::Task<> send(std::shared_ptr<RemoteStore> remote, std::shared_ptr<Sending> sending,
                              CommitRequest request);
    void forgetSends();
    QCoro::Task<> pump();
    QCoro::Task<bool> acknowledge(qint64 sequence, CommitResult result);
    QCoro::Task<> reject(qint64 sequence, DatabaseError error);
    QCoro::Task<bool> refreshStale(QSet<QString> paths, qint64 sequence);
    // `version`: the store's version of an acknowledged write; with `error`, a rejection.
    void finishQueued(qint64 sequence, qint64 version, const std::optional<DatabaseError>& error);
    void settleDrainWaiters();
    void schedulePump();

    // A call to the store that could not reach it: the link counts as down until it answers.
    static bool isLinkFailure(const DatabaseError& error);
    static bool isLinkFailure(const std::exception_ptr& failure);
    void linkDown();
    void linkUp();
    void scheduleReconnect();
    QCoro::Task<> syncListener(quint64 id);

    template <typename T>
    SnapshotStream<T> watch(Listener listener, std::weak_ptr<StreamChannel<T>> Listener::*channelSlot);
    void removeListener(quint64 id);
    void markChanged(const QSet<QString>& paths, bool emitNow = false);
    void markAllListeners();
    void scheduleFlush();
    void flushListeners();
    void emitTo(Listener& listener);
    static void failListener(Listener& listener, std::exception_ptr failure);

    void checkPath(const QString& path, bool document) const;
    static DatabaseError offline(const QString& what);
    static DatabaseError notCached(const QString& path);
    // Marks the link down when the failure says it could not be reached.
    void noteFailure(const std::exception_ptr& failure);

    Clock& m_clock;
    std::shared_ptr<RemoteStore> m_remote;
    // The documents queued writes name, with the write whose document the row holds in the
    // queue's stead; before m_cache, which reads it.
    QHash<QString, QueuedDocument> m_queuedDocuments;
    LocalCache m_cache;
    WriteApplier m_applier;
    DatabaseSyncEvents m_events;
    QObject m_context;
    quint64 m_remoteListener = 0;

    std::deque<QueuedWrite> m_queue;
    std::vector<std::pair<qint64, Completion>> m_drainWaiters;
    bool m_pumping = false;
    bool m_pumpScheduled = false;

    bool m_online = true;
    // By each query on its way to the store: the documents heard of meanwhile.
    std::map<quint64, QSet<QString>> m_newsDuringQueries;
    quint64 m_nextQuery = 0;
    std::unique_ptr<ClockAlarm> m_reconnectAlarm;
    RetryPause m_reconnectPause;

    quint64 m_nextListener = 0;
    std::map<quint64, Listener> m_listeners;
    WatchIndex m_watchIndex;
    std::set<quint64> m_dirtyListeners;
    bool m_flushScheduled = false;
};
