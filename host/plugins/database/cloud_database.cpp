#include "cloud_database.h"

#include "cloud_transaction.h"
#include "queued_write_codec.h"

#include "store/document_codec.h"

#include "core/async/delay.h"
#include "core/data/db/collecting_batch.h"
#include "core/data/db/transaction_run.h"
#include "core/data/db/document_paths.h"
#include "core/data/db/query_reader.h"
#include "core/data/db/write_applier.h"
#include "core/utils/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

namespace {

// A till is back within a few seconds of the store answering again, and one whose store is
// down tries it no more than every few seconds.
constexpr std::chrono::milliseconds firstRetryDelay{1000};
constexpr std::chrono::milliseconds longestRetryDelay{4000};
constexpr int transactionAttempts = 5;
// Between the attempts of a transaction another client's commit aborted: long enough that the
// clients contending for one document do not collide again at once.
constexpr std::chrono::milliseconds firstAbortPause{10};
constexpr std::chrono::milliseconds longestAbortPause{160};
constexpr qint64 smallestCacheBytes = 1024 * 1024;
// Writes sent to the store and not yet answered, at most: enough that a caller queueing batch
// after batch without returning to the event loop does not leave the store waiting for it.
constexpr std::size_t writesInFlight = 32;

QCoro::Task<> failedWrite(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    co_return;
}

QString transactionsNeedTheStore()
{
    return QStringLiteral("transactions need a connection to the store of record.");
}

QString newWriteId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<DatabaseError> databaseErrorOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

// A store in this process hands back the very buffer it was sent.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// A view as readers see it: only a document with queued writes can hold a pending time.
std::optional<QVariantMap> shownView(std::optional<QVariantMap> data, bool pending)
{
    if (data && pending)
        return PendingServerTime::shown(std::move(*data));
    return data;
}

}  // namespace

std::shared_ptr<CloudDatabase> CloudDatabase::open(const QString& cacheFilePath, std::shared_ptr<RemoteStore> remote,
                                                   Clock& clock)
{
    std::shared_ptr<CloudDatabase> database(new CloudDatabase(cacheFilePath, std::move(remote), clock));
    std::weak_ptr<CloudDatabase> weak = database;
    database->m_remoteListener = database->m_remote->addChangeListener([weak](const QList<StoreChange>& changes) {
        if (const auto alive = weak.lock())
            alive->onRemoteChanges(changes);
    });
    database->loadQueue();
    if (!database->m_cache.setAsidePath().isEmpty()) {
        // Later, so that whoever opened the database can listen first.
        QMetaObject::invokeMethod(
            &database->m_context,
            [weak] {
                if (const auto alive = weak.lock())
                    emit alive->m_events.cacheSetAside(alive->m_cache.setAsidePath());
            },
            Qt::QueuedConnection);
    }
    database->schedulePump();
    return database;
}

QString CloudDatabase::cacheFilePath(const QString& dataFolder, const QString& projectId)
{
    // A hash, not the id itself: no project id can reach outside the folder or clash with
    // another's file.
    const QByteArray digest = QCryptographicHash::hash(projectId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(dataFolder).filePath(QStringLiteral("cloud_cache_") + QString::fromLatin1(digest.left(32)) +
                                     QStringLiteral(".sqlite"));
}

CloudDatabase::CloudDatabase(const QString& cacheFilePath, std::shared_ptr<RemoteStore> remote, Clock& clock)
    : m_clock(clock),
      m_remote(std::move(remote)),
      m_cache(cacheFilePath, m_queuedDocuments, clock),
      m_applier(FieldValueForm::Cloud),
      m_reconnectPause(firstRetryDelay, longestRetryDelay)
{
}

CloudDatabase::~CloudDatabase()
{
    // What waits for a queued write ends now, here: the write stays queued on disk and goes
    // when the cache opens again, so its outcome is not known yet.
    std::vector<Completion> waiting;
    for (const QueuedWrite& write : m_queue)
        waiting.push_back(write.completion);
    for (const auto& [sequence, drained] : m_drainWaiters)
        waiting.push_back(drained);
    m_drainWaiters.clear();
    const auto closed = std::make_exception_ptr(DatabaseError(
        DatabaseError::Kind::Unavailable,
        QStringLiteral("The cloud database has closed; the write stays queued and is sent when it opens again.")));
    for (Completion& completion : waiting)
        completion.fail(closed);
    for (const auto& [id, listener] : m_listeners)
        m_remote->unfollow(listener.follow);
    m_remote->removeChangeListener(m_remoteListener);
}

std::shared_ptr<CloudDatabase> CloudDatabase::self()
{
    return std::static_pointer_cast<CloudDatabase>(shared_from_this());
}

void CloudDatabase::loadQueue()
{
    QList<WriteRejection> unreadable;
    QList<qint64> dropped;
    for (const StoredQueuedWrite& stored : m_cache.queuedWrites()) {
        QueuedWrite write;
        write.sequence = stored.sequence;
        write.writeId = stored.writeId;
        try {
            write.operations = QueuedWriteCodec::decode(stored.operations, write.referenced);
            takeReferencedDocuments(write);
        } catch (const DatabaseError& error) {
            m_cache.removeQueuedWrite(stored.sequence);
            dropped.append(stored.sequence);
            unreadable.append({stored.writeId, {}, error.kind(), error.message()});
            continue;
        }
        for (const WriteOperation& operation : write.operations)
            write.paths.insert(operation.path);
        for (const QString& path : write.paths)
            ++m_queuedDocuments[path].writes;
        for (qsizetype i = 0; i < write.referenced.size(); ++i) {
            if (write.referenced.at(i))
                m_queuedDocuments[write.operations.at(i).path].referencedBy = write.sequence;
        }
        m_queue.push_back(std::move(write));
    }
    // Documents holding writes dropped above (or counted by a file of the earlier layout) show
    // the store's version again, with the writes that remain on top.
    qint64 restoreFrom = m_cache.migrated() ? 1 : 0;
    for (const qint64 sequence : dropped)
        restoreFrom = restoreFrom > 0 ? std::min(restoreFrom, sequence) : sequence;
    if (restoreFrom > 0) {
        m_cache.begin();
        try {
            for (const QString& path : m_cache.restoreWrittenSince(restoreFrom)) {
                std::optional<CacheRow> row = m_cache.row(path);
                if (!row)
                    continue;
                rebuildView(path, *row, 0);
                m_cache.putRow(path, *row);
            }
            m_cache.commit();
        } catch (...) {
            m_cache.rollback();
            throw;
        }
    }
    if (!unreadable.isEmpty()) {
        std::weak_ptr<CloudDatabase> weak = self();
        QMetaObject::invokeMethod(
            &m_context,
            [weak, unreadable] {
                if (const auto alive = weak.lock()) {
                    for (const WriteRejection& rejection : unreadable)
                        emit alive->m_events.writeRejected(rejection);
                }
            },
            Qt::QueuedConnection);
    }
}

void CloudDatabase::takeReferencedDocuments(QueuedWrite& write)
{
    write.documents.resize(write.operations.size());
    for (qsizetype i = 0; i < write.referenced.size(); ++i) {
        if (!write.referenced.at(i))
            continue;
        const QString& path = write.operations.at(i).path;
        // The row holds the write's document while it names the write as its last: both were
        // written in one transaction, and a later write copies the document into the queue
        // before it changes the row.
        const std::optional<CacheRow> row = m_cache.row(path);
        if (!row || !row->exists || row->writtenBy != write.sequence)
            throw DatabaseError(DatabaseError::Kind::Internal,
                                QStringLiteral("A queued write's document is missing from the cache: ") + path);
        write.documents[i] = row->local;
    }
}

CloudDatabase::QueuedWrite* CloudDatabase::queuedWrite(qint64 sequence)
{
    const auto it = std::lower_bound(m_queue.begin(), m_queue.end(), sequence,
                                     [](const QueuedWrite& write, qint64 wanted) { return write.sequence < wanted; });
    return it != m_queue.end() && it->sequence == sequence ? &*it : nullptr;
}

QHash<qint64, QList<bool>> CloudDatabase::copyReferencedDocuments(const QStringList& paths)
{
    // The paths each earlier write loses, then one pass over that write's operations.
    QHash<qint64, QSet<QString>> losing;
    for (const QString& path : paths) {
        const qint64 by = m_queuedDocuments.value(path).referencedBy;
        if (by > 0 && queuedWrite(by))
            losing[by].insert(path);
    }
    QHash<qint64, QList<bool>> copied;
    copied.reserve(losing.size());
    for (auto lost = losing.constBegin(); lost != losing.constEnd(); ++lost) {
        const QueuedWrite& write = *queuedWrite(lost.key());
        QList<bool> referenced = write.referenced;
        for (qsizetype i = 0; i < write.operations.size(); ++i) {
            if (lost->contains(write.operations.at(i).path))
                referenced[i] = false;
        }
        copied.insert(write.sequence, std::move(referenced));
    }
    for (auto it = copied.constBegin(); it != copied.constEnd(); ++it) {
        const QueuedWrite& write = *queuedWrite(it.key());
        QList<QByteArray> data;
        data.reserve(write.operations.size());
        for (qsizetype i = 0; i < write.operations.size(); ++i) {
            if (it->at(i))
                data.append(QByteArray());
            else if (i < write.documents.size() && !write.documents.at(i).isEmpty())
                data.append(write.documents.at(i));
            else
                data.append(DocumentCodec::encodeWriteData(write.operations.at(i).data));
        }
        m_cache.replaceQueuedWrite(write.sequence, QueuedWriteCodec::encode(write.operations, data, *it));
    }
    return copied;
}

// Paths, ids, errors

void CloudDatabase::checkPath(const QString& path, bool document) const
{
    if (!DocumentPaths::isWellFormed(path, document)) {
        throw DatabaseError::argument((document ? QStringLiteral("Invalid document path: ")
                                                : QStringLiteral("Invalid collection path: ")) +
                                      path);
    }
}

void CloudDatabase::checkDocumentPath(const QString& path) const
{
    checkPath(path, true);
}

void CloudDatabase::checkCollectionPath(const QString& path) const
{
    checkPath(path, false);
}

void CloudDatabase::checkCollectionId(const QString& collectionId) const
{
    if (!DocumentPaths::isCollectionId(collectionId))
        throw DatabaseError::argument(QStringLiteral("A collection ID must not be empty or contain a slash."));
}

QString CloudDatabase::newDocumentId()
{
    static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    id.reserve(20);
    for (int i = 0; i < 20; ++i)
        id.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return id;
}

DatabaseError CloudDatabase::otherDatabase()
{
    return DatabaseError::state(QStringLiteral("A reference of another database cannot be used here."));
}

DatabaseError CloudDatabase::offline(const QString& what)
{
    return {DatabaseError::Kind::Unavailable, QStringLiteral("The cloud database cannot be reached: ") + what};
}

DatabaseError CloudDatabase::notCached(const QString& path)
{
    return {DatabaseError::Kind::Unavailable, QStringLiteral("The document is not in the device's cache: ") + path};
}

DatabaseError CloudDatabase::missingDocumentError(const QString& path) const
{
    return DatabaseError::state(QStringLiteral("The document does not exist: ") + path);
}

DatabaseError CloudDatabase::unavailable(Surface, const QString& member) const
{
    return DatabaseError::unsupported(member + QStringLiteral(" is unavailable in the cloud database."));
}

void CloudDatabase::applySettings(const DatabaseSettings& settings)
{
    if (!settings.persistenceEnabled)
        throw DatabaseError::unsupported(QStringLiteral("The cloud database always keeps its cache on the device."));
    if (settings.cacheSizeBytes < smallestCacheBytes)
        throw DatabaseError::argument(QStringLiteral("The cache size must be at least 1048576 bytes."));
    m_cache.setSizeLimit(settings.cacheSizeBytes);
}

// The link

bool CloudDatabase::isLinkFailure(const DatabaseError& error)
{
    // Worth trying again later. An internal failure of the store (a malformed stored document,
    // a failed file) would fail again the same way: it is the store's answer, a refusal.
    return error.kind() == DatabaseError::Kind::Unavailable || error.kind() == DatabaseError::Kind::DeadlineExceeded;
}

bool CloudDatabase::isLinkFailure(const std::exception_ptr& failure)
{
    const std::optional<DatabaseError> error = databaseErrorOf(failure);
    return error && isLinkFailure(*error);
}

void CloudDatabase::noteFailure(const std::exception_ptr& failure)
{
    if (isLinkFailure(failure))
        linkDown();
}

void CloudDatabase::linkDown()
{
    scheduleReconnect();
    if (!m_online)
        return;
    m_online = false;
    for (auto& [id, listener] : m_listeners)
        listener.synced = false;
    markAllListeners();
    emit m_events.onlineChanged(false);
}

void CloudDatabase::linkUp()
{
    m_reconnectPause.reset();
    if (m_online)
        return;
    m_online = true;
    m_reconnectAlarm.reset();
    emit m_events.onlineChanged(true);
    reconnect();
}

void CloudDatabase::scheduleReconnect()
{
    if (m_reconnectAlarm)
        return;
    std::weak_ptr<CloudDatabase> weak = self();
    m_reconnectAlarm = m_clock.callAfter(m_reconnectPause.next(), [weak] {
        if (const auto alive = weak.lock())
            alive->reconnect();
    });
}

void CloudDatabase::reconnect()
{
    m_reconnectAlarm.reset();
    // Answers nobody has taken yet came over the link as it was (a failure from before it came
    // back, say): the writes go again, and the store applies each once.
    if (!m_pumping)
        forgetSends();
    if (!m_queue.empty())
        schedulePump();
    bool anyListener = false;
    for (auto& [id, listener] : m_listeners) {
        if (!listener.synced) {
            anyListener = true;
            syncListener(id);
        }
    }
    if (m_queue.empty() && !anyListener && !m_online) {
        // Nothing to try with: the next read asks the store and finds out.
        m_online = true;
        emit m_events.onlineChanged(true);
    }
}

// Reads

std::optional<std::optional<CloudDatabase::ViewDocument>> CloudDatabase::cachedDocument(const QString& path)
{
    const std::optional<CacheRow> row = m_cache.row(path);
    if (!row)
        return std::nullopt;
    m_cache.touch(path);
    if (!row->exists)
        return std::optional<ViewDocument>();
    return std::optional<ViewDocument>(
        ViewDocument{path, DocumentCodec::decode(row->local, path), row->pending > 0, row->local});
}

QList<CloudDatabase::ViewDocument> CloudDatabase::cachedQuery(const QuerySpec& spec)
{
    if (std::optional<QList<CachedDocument>> indexed = m_cache.indexedDocuments(spec)) {
        QList<ViewDocument> result;
        result.reserve(indexed->size());
        for (CachedDocument& document : *indexed) {
            m_cache.touch(document.path);
            result.append({document.path, std::move(document.decoded), document.pending, std::move(document.data)});
        }
        return result;
    }
    QList<QueryCandidate> candidates;
    QHash<QString, std::pair<bool, QByteArray>> cached;
    for (CachedDocument& document : m_cache.documents(spec.path, spec.group)) {
        candidates.append({document.path, DocumentCodec::decode(document.data, document.path)});
        cached.insert(document.path, {document.pending, std::move(document.data)});
    }
    QList<ViewDocument> result;
    for (QueryCandidate& candidate : QueryReader(spec).read(std::move(candidates))) {
        m_cache.touch(candidate.path);
        const auto& [pending, bytes] = cached.value(candidate.path);
        result.append({candidate.path, std::move(candidate.data), pending, bytes});
    }
    return result;
}

QList<CloudDatabase::ViewDocument> CloudDatabase::mergedWithPending(const QuerySpec& spec,
                                                                    const QList<StoredDocument>& fromStore)
{
    const QueryReader reader(spec);
    QList<QueryCandidate> candidates;
    candidates.reserve(fromStore.size());
    QSet<QString> seen;
    bool anyCached = false;
    const auto addCached = [this, &candidates, &anyCached](const QString& path) {
        anyCached = true;
        const auto view = cachedDocument(path);
        if (view && *view)
            candidates.append({path, (*view)->data});
    };
    const bool anyQueued = !m_queuedDocuments.isEmpty();
    for (const StoredDocument& document : fromStore) {
        if (anyQueued)
            seen.insert(document.path);
        if (isPending(document.path))
            addCached(document.path);
        else
            candidates.append({document.path, document.data});
    }
    // Documents the queued writes made or changed that the store cannot know yet.
    for (auto it = m_queuedDocuments.constBegin(); it != m_queuedDocuments.constEnd(); ++it) {
        if (!seen.contains(it.key()) && reader.contains(it.key()))
            addCached(it.key());
    }
    QList<ViewDocument> result;
    result.reserve(candidates.size());
    if (!anyCached) {
        // The store's own answer to the query, in its order: nothing to read again.
        for (QueryCandidate& candidate : candidates)
            result.append({candidate.path, std::move(candidate.data), false, {}});
        return result;
    }
    for (QueryCandidate& candidate : reader.read(std::move(candidates)))
        result.append({candidate.path, std::move(candidate.data), isPending(candidate.path), {}});
    return result;
}

template <typename T>
QCoro::Task<T> CloudDatabase::fromStore(QCoro::Task<T> call)
{
    std::exception_ptr failure;
    std::optional<T> answer;
    try {
        answer.emplace(co_await std::move(call));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        noteFailure(failure);
        std::rethrow_exception(failure);
    }
    linkUp();
    co_return T(std::move(*answer));
}

bool CloudDatabase::readsCache(Source source) const
{
    return source == Source::Cache || (source == Source::Default && !m_online);
}

template <typename T>
QCoro::Task<std::optional<T>> CloudDatabase::serverAnswer(QCoro::Task<T> read, Source source, QString what)
{
    std::exception_ptr failure;
    std::optional<T> answer;
    try {
        answer.emplace(co_await std::move(read));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!isLinkFailure(failure))
            std::rethrow_exception(failure);
        if (source == Source::Server)
            throw offline(what);
    }
    co_return std::optional<T>(std::move(answer));
}

QCoro::Task<std::optional<StoredDocument>> CloudDatabase::fetchDocument(QString path)
{
    const std::optional<StoredDocument> document = co_await fromStore(m_remote->getDocument(path));
    storeRemote({RemoteState{path, document ? std::optional<QByteArray>(DocumentCodec::encode(document->data))
                                            : std::nullopt,
                             document ? document->version : 0}});
    co_return document;
}

QCoro::Task<QList<StoredDocument>> CloudDatabase::fetchQuery(QuerySpec spec)
{
    const quint64 query = ++m_nextQuery;
    m_newsDuringQueries.emplace(query, QSet<QString>());
    QList<StoredDocument> documents;
    std::exception_ptr failure;
    try {
        documents = co_await fromStore(m_remote->runQuery(spec));
    } catch (...) {
        failure = std::current_exception();
    }
    const QSet<QString> news = m_newsDuringQueries.extract(query).mapped();
    if (failure)
        std::rethrow_exception(failure);
    QList<RemoteState> states;
    states.reserve(documents.size());
    for (const StoredDocument& document : documents)
        states.append({document.path, DocumentCodec::encode(document.data), document.version});
    storeRemote(states);
    forgetMissingFrom(spec, documents, news);
    co_return documents;
}

QCoro::Task<DocumentSnapshot> CloudDatabase::getDocument(DocumentReference reference, Source source)
{
    const auto keepAlive = self();
    const QString path = reference.path();
    bool fromCache = readsCache(source);
    std::optional<StoredDocument> fromStore;
    if (!fromCache) {
        const QString what = QStringLiteral("the document could not be read from the server: ") + path;
        std::optional<std::optional<StoredDocument>> answer = co_await serverAnswer(fetchDocument(path), source, what);
        if (answer)
            fromStore = std::move(*answer);
        else
            fromCache = true;
    }
    const auto view = cachedDocument(path);
    if (!view) {
        if (fromCache)
            throw notCached(path);
        // Evicted at once: the store's answer is still the answer.
        co_return DocumentSnapshot(reference, fromStore ? std::optional<QVariantMap>(fromStore->data) : std::nullopt);
    }
    SnapshotMetadata metadata{*view && (*view)->pending, fromCache};
    co_return DocumentSnapshot(reference,
                               shownView(*view ? std::optional<QVariantMap>((*view)->data) : std::nullopt,
                                         metadata.hasPendingWrites),
                               metadata);
}

QCoro::Task<QuerySnapshot> CloudDatabase::getQuery(QuerySpec spec, Source source)
{
    const auto keepAlive = self();
    bool fromCache = readsCache(source);
    QList<ViewDocument> documents;
    if (!fromCache) {
        const QString what = QStringLiteral("the query could not be read from the server.");
        const std::optional<QList<StoredDocument>> fromStore =
            co_await serverAnswer(fetchQuery(spec), source, what);
        if (fromStore)
            documents = mergedWithPending(spec, *fromStore);
        else
            fromCache = true;
    }
    if (fromCache)
        documents = cachedQuery(spec);
    QList<DocumentSnapshot> snapshots;
    snapshots.reserve(documents.size());
    bool anyPending = false;
    for (ViewDocument& document : documents) {
        anyPending = anyPending || document.pending;
        snapshots.append(DocumentSnapshot(DocumentReference(keepAlive, document.path),
                                          shownView(std::move(document.data), document.pending),
                                          SnapshotMetadata{document.pending, fromCache}));
    }
    co_return QuerySnapshot(keepAlive, std::move(snapshots), SnapshotMetadata{anyPending, fromCache});
}

QCoro::Task<qint64> CloudDatabase::count(QuerySpec spec, Source source)
{
    const auto keepAlive = self();
    const QueryReader reader(spec);
    const bool pendingInQuery = std::any_of(m_queuedDocuments.keyBegin(), m_queuedDocuments.keyEnd(),
                                            [&reader](const QString& path) { return reader.contains(path); });
    if (readsCache(source) || pendingInQuery) {
        // The store cannot count what it has not received yet.
        const QuerySnapshot snapshot = co_await getQuery(spec, source);
        co_return qint64(snapshot.size());
    }
    const QString what = QStringLiteral("the count could not be read from the server.");
    const std::optional<qint64> counted = co_await serverAnswer(fromStore(m_remote->count(spec)), source, what);
    if (!counted)
        co_return qint64(cachedQuery(spec).size());
    co_return qint64(*counted);
}

// The store's versions in the cache

void CloudDatabase::storeRemote(const QList<RemoteState>& states, bool emitNow)
{
    if (states.isEmpty())
        return;
    QSet<QString> changed;
    bool began = false;
    try {
        for (const RemoteState& state : states) {
            heardOf(state.path);
            const QByteArray bytes = state.data.value_or(QByteArray());
            if (QueuedWrite* sending = onlySending(state.path)) {
                // Shown by no read while the write is pending: kept with the write, so that
                // the acknowledgement changes the row once.
                QHash<QString, ReceivedState>& received = sending->received;
                const auto it = received.constFind(state.path);
                if (state.version > 0 && it != received.constEnd() && it->version > state.version)
                    continue;
                received.insert(state.path, {state.data.has_value(), bytes, state.version});
                continue;
            }
            if (!began) {
                m_cache.begin();
                began = true;
            }
            const std::optional<CacheRow> cached = m_cache.row(state.path);
            CacheRow row = cached.value_or(CacheRow{});
            QueuedWrite* keeping = keepingReceived(state.path);
            if (keeping)
                takeReceived(keeping->received, state.path, row);
            // An older answer than the one the cache has already. A document the store does not
            // hold comes without a version and is always taken.
            if (state.version > 0 && row.remoteVersion > state.version)
                continue;
            const qint64 version = std::max(state.version, std::max<qint64>(row.remoteVersion, 0));
            if (cached && row.pending == 0 && row.exists == state.data.has_value() && row.local == bytes &&
                row.remoteVersion == version)
                continue;
            row.remoteExists = state.data.has_value();
            row.remote = bytes;
            row.remoteVersion = version;
            if (row.pending == 0) {
                row.exists = row.remoteExists;
                row.local = bytes;
                changed.insert(state.path);
            }
            m_cache.putRow(state.path, row);
            if (keeping)
                keeping->received.remove(state.path);
        }
        if (began)
            m_cache.commit();
    } catch (...) {
        m_cache.rollback();
        throw;
    }
    markChanged(changed, emitNow);
}

CloudDatabase::QueuedWrite* CloudDatabase::onlySending(const QString& path)
{
    if (m_queuedDocuments.value(path).writes != 1)
        return nullptr;
    const std::size_t window = std::min(m_queue.size(), writesInFlight);
    for (std::size_t i = 0; i < window && m_queue[i].sending; ++i) {
        if (m_queue[i].paths.contains(path))
            return &m_queue[i];
    }
    return nullptr;
}

CloudDatabase::QueuedWrite* CloudDatabase::keepingReceived(const QString& path)
{
    // Only a write being sent receives, and only the first writes of the queue are sent.
    const std::size_t window = std::min(m_queue.size(), writesInFlight);
    for (std::size_t i = 0; i < window; ++i) {
        if (m_queue[i].received.contains(path))
            return &m_queue[i];
    }
    return nullptr;
}

void CloudDatabase::takeReceived(const QHash<QString, ReceivedState>& received, const QString& path, CacheRow& row)
{
    const auto it = received.constFind(path);
    if (it == received.constEnd() || (it->version > 0 && it->version < row.remoteVersion))
        return;
    row.remoteExists = it->exists;
    row.remote = it->bytes;
    row.remoteVersion = std::max(it->version, std::max<qint64>(row.remoteVersion, 0));
}

void CloudDatabase::heardOf(const QString& path)
{
    for (auto& [query, news] : m_newsDuringQueries)
        news.insert(path);
}

void CloudDatabase::forgetMissingFrom(const QuerySpec& spec, const QList<StoredDocument>& fromStore,
                                      const QSet<QString>& news)
{
    // Only a whole answer tells that a cached document is gone from the store.
    if (spec.limit || spec.startAfter)
        return;
    QSet<QString> answered;
    answered.reserve(fromStore.size());
    for (const StoredDocument& document : fromStore)
        answered.insert(document.path);
    // Only the cached documents the answer left out are read and matched: whether one belongs to
    // a whole answer does not depend on the others. The answered ones were just used.
    QList<QueryCandidate> unanswered;
    QList<RemoteState> gone;
    try {
        for (const CachedDocument& cached : m_cache.documents(spec.path, spec.group)) {
            if (answered.contains(cached.path)) {
                m_cache.touch(cached.path);
                continue;
            }
            // Not what the store heard of while the answer travelled (a write acknowledged
            // meanwhile): the answer may have been read before it.
            if (!cached.pending && !news.contains(cached.path))
                unanswered.append({cached.path, DocumentCodec::decode(cached.data, cached.path)});
        }
        for (const QueryCandidate& candidate : QueryReader(spec).read(std::move(unanswered)))
            gone.append({candidate.path, std::nullopt, 0});
    } catch (const DatabaseError&) {
        return;   // the store answered the same query, so this cannot differ; nothing to mend
    }
    storeRemote(gone);
}

void CloudDatabase::onRemoteChanges(const QList<StoreChange>& changes)
{
    QList<RemoteState> states;
    states.reserve(changes.size());
    for (const StoreChange& change : changes)
        states.append({change.path, change.data, change.version});
    try {
        // The change reaches its listeners now, not a turn of the event loop later: it is in
        // the cache, and their channels hand the snapshots on in order anyway.
        storeRemote(states, true);
    } catch (const DatabaseError& error) {
        qWarning("Cloud database: a change from the store could not be cached: %s", qPrintable(error.message()));
    }
}

void CloudDatabase::rebuildView(const QString& path, CacheRow& row, qint64 skipped) const
{
    std::optional<QVariantMap> view;
    if (row.remoteExists)
        view = DocumentCodec::decode(row.remote, path);
    // The last whole set's document as it was queued, while no later operation changes it: the
    // row then holds it as the queue may name it.
    const QByteArray* lastDocument = nullptr;
    row.writtenBy = 0;
    for (const QueuedWrite& write : m_queue) {
        if (write.sequence == skipped || !write.paths.contains(path))
            continue;
        for (qsizetype i = 0; i < write.operations.size(); ++i) {
            const WriteOperation& operation = write.operations.at(i);
            if (operation.path != path)
                continue;
            if (i < write.documents.size() && !write.documents.at(i).isEmpty()) {
                lastDocument = &write.documents.at(i);
                view.reset();
                continue;
            }
            if (lastDocument)
                view = DocumentCodec::decode(*lastDocument, path);
            lastDocument = nullptr;
            m_applier.applyOperation(view, operation, std::nullopt);
        }
        row.writtenBy = write.sequence;
    }
    row.exists = lastDocument || view.has_value();
    row.local = lastDocument ? *lastDocument : view ? DocumentCodec::encode(*view) : QByteArray();
}

// Writes

QCoro::Task<> CloudDatabase::write(WriteOperation operation)
{
    return enqueue({std::move(operation)});
}

std::shared_ptr<WriteBatchBackend> CloudDatabase::batch()
{
    const auto database = self();
    // A whole set is encoded as it is added and its values let go: a large batch then holds
    // one buffer per document, not the caller's values, until it commits.
    const auto documents = std::make_shared<QList<QByteArray>>();
    return std::make_shared<CollectingBatch>(
        database,
        [database, documents](QList<WriteOperation> operations) {
            return database->enqueue(std::move(operations), std::exchange(*documents, {}));
        },
        QStringLiteral("This batch has already been committed."), otherDatabase(),
        [documents](WriteOperation& operation) {
            QByteArray document;
            if (operation.kind == WriteOperation::Kind::Set && !operation.merge) {
                try {
                    bool hasTransforms = false;
                    document = DocumentCodec::encodeWriteData(operation.data, &hasTransforms);
                    if (hasTransforms)
                        document.clear();
                } catch (const DatabaseError&) {
                    // Kept as given: the commit fails with it, as a single write does.
                    document.clear();
                }
            }
            if (!document.isEmpty()) {
                operation.data = QVariantMap();
                // Held until the store acknowledges the write: no more room than it needs.
                document.squeeze();
            }
            documents->append(std::move(document));
        });
}

QCoro::Task<> CloudDatabase::enqueue(QList<WriteOperation> operations, QList<QByteArray> documents)
{
    // Not a coroutine itself: the write is in the cache and the queue when this returns.
    std::optional<Completion> queued;
    try {
        queued = queueWrite(std::move(operations), std::move(documents));
    } catch (...) {
        return failedWrite(std::current_exception());
    }
    return queued->wait();
}

Completion CloudDatabase::queueWrite(QList<WriteOperation> operations, QList<QByteArray> data)
{
    QueuedWrite write;
    write.writeId = newWriteId();
    // Each operation's data is encoded once: for the queue, and as the document itself when a
    // whole set without transforms makes it (a batch gives those encoded).
    data.resize(operations.size());
    QList<bool> wholeSets;
    wholeSets.reserve(operations.size());
    for (qsizetype i = 0; i < operations.size(); ++i) {
        const WriteOperation& operation = operations.at(i);
        if (!data.at(i).isEmpty()) {
            wholeSets.append(true);
            continue;
        }
        bool hasTransforms = false;
        data[i] = DocumentCodec::encodeWriteData(operation.data, &hasTransforms);
        wholeSets.append(operation.kind == WriteOperation::Kind::Set && !operation.merge && !hasTransforms);
    }
    QHash<qint64, QList<bool>> copied;
    bool counted = false;

    struct Staged
    {
        QString path;
        CacheRow row;
        bool read = false;   // the row as the cache holds it is in `row`
        std::optional<QVariantMap> view;
        bool viewKnown = false;
        qsizetype wholeSet = -1;   // the operation whose data is the document, unapplied
        qint64 referencedBefore = 0;   // the write whose document the row held, as counted before
    };
    // In the order the write first names the documents; where each is, looked up only once a
    // document comes again.
    std::vector<Staged> staged;
    staged.reserve(std::size_t(operations.size()));
    QHash<QString, std::size_t> stagedAt;
    QStringList order;
    order.reserve(operations.size());
    // The rows are read in the transaction that writes them; a failure keeps nothing.
    m_cache.begin();
    try {
        for (qsizetype i = 0; i < operations.size(); ++i) {
            const WriteOperation& operation = operations.at(i);
            const qsizetype named = write.paths.size();
            write.paths.insert(operation.path);
            const bool first = write.paths.size() > named;
            if (first) {
                staged.push_back(Staged{operation.path, {}, false, std::nullopt, false, -1});
                order.append(operation.path);
                if (!stagedAt.isEmpty())
                    stagedAt.insert(operation.path, staged.size() - 1);
            } else if (stagedAt.isEmpty()) {
                for (std::size_t at = 0; at < staged.size(); ++at)
                    stagedAt.insert(staged[at].path, at);
            }
            Staged& entry = first ? staged.back() : staged[stagedAt.value(operation.path)];
            if (wholeSets.at(i) || operation.kind == WriteOperation::Kind::Delete) {
                entry.view.reset();
                entry.wholeSet = wholeSets.at(i) ? i : -1;
                entry.viewKnown = !wholeSets.at(i);
                continue;
            }
            if (!entry.viewKnown) {
                entry.view.reset();
                if (entry.wholeSet >= 0) {
                    entry.view = DocumentCodec::decode(data.at(entry.wholeSet), operation.path);
                } else {
                    entry.row = m_cache.row(operation.path).value_or(CacheRow{});
                    entry.read = true;
                    if (entry.row.exists)
                        entry.view = DocumentCodec::decode(entry.row.local, operation.path);
                }
                entry.wholeSet = -1;
                entry.viewKnown = true;
            }
            // Server timestamps stay null until the store sets them; an update of a document the
            // cache does not hold waits for the store's answer.
            m_applier.applyOperation(entry.view, operation, std::nullopt);
        }
        // A document whose row is the last whole set of this write is queued by reference to
        // the row; earlier writes that did so for these rows keep their documents from now on.
        write.referenced = QList<bool>(operations.size(), false);
        for (const Staged& entry : staged) {
            if (entry.wholeSet >= 0)
                write.referenced[entry.wholeSet] = true;
        }
        copied = copyReferencedDocuments(order);
        write.sequence = m_cache.addQueuedWrite(write.writeId, QueuedWriteCodec::encode(operations, data, write.referenced));
        for (Staged& entry : staged) {
            const bool whole = entry.wholeSet >= 0;
            const QByteArray local = whole        ? data.at(entry.wholeSet)
                                     : entry.view ? DocumentCodec::encode(*entry.view)
                                                  : QByteArray();
            if (!entry.read && whole) {
                // A document the cache does not hold yet needs no read: no store's version to keep.
                CacheRow added;
                added.exists = true;
                added.local = local;
                added.pending = 1;
                added.writtenBy = write.sequence;
                if (m_cache.addRow(entry.path, added))
                    continue;
            }
            if (!entry.read)
                entry.row = m_cache.row(entry.path).value_or(CacheRow{});
            CacheRow& row = entry.row;
            row.pending += 1;
            row.writtenBy = write.sequence;
            row.exists = whole || entry.view.has_value();
            row.local = local;
            // A whole set's acknowledgement mostly finds the store's echo of its document and
            // reads no row.
            m_cache.putRow(entry.path, row, !whole);
        }
        // Counted before the commit, whose eviction must keep these rows: the queue may name
        // their documents only. The rows of this write's whole sets hold its documents in its
        // stead from now on.
        for (Staged& entry : staged) {
            QueuedDocument& queued = m_queuedDocuments[entry.path];
            ++queued.writes;
            entry.referencedBefore = std::exchange(queued.referencedBy, entry.wholeSet >= 0 ? write.sequence : 0);
        }
        counted = true;
        m_cache.commit();
    } catch (...) {
        if (counted) {
            for (const Staged& entry : staged) {
                auto it = m_queuedDocuments.find(entry.path);
                it->referencedBy = entry.referencedBefore;
                if (--it->writes <= 0)
                    m_queuedDocuments.erase(it);
            }
        }
        m_cache.rollback();
        throw;
    }
    write.operations = std::move(operations);
    write.documents.resize(write.operations.size());
    for (qsizetype i = 0; i < write.operations.size(); ++i) {
        if (wholeSets.at(i)) {
            write.documents[i] = data.at(i);
            write.operations[i].data = QVariantMap();
        }
    }
    for (auto it = copied.constBegin(); it != copied.constEnd(); ++it)
        queuedWrite(it.key())->referenced = *it;
    const Completion completion = write.completion;
    const QSet<QString> paths = write.paths;
    m_queue.push_back(std::move(write));
    emit m_events.pendingWritesChanged(int(m_queue.size()));
    markChanged(paths);
    if (m_online) {
        sendAhead();
        schedulePump();
    }
    return completion;
}

void CloudDatabase::sendAhead()
{
    const std::size_t window = std::min(m_queue.size(), writesInFlight);
    for (std::size_t i = 0; i < window; ++i) {
        QueuedWrite& write = m_queue[i];
        if (write.sending)
            continue;
        // Behind an unanswered write only while the link is up, and only a write whose
        // documents no other queued write names: a rejection rebuilds its documents' views
        // over the store's versions, which must not hold a later write yet.
        if (i > 0 && (!m_online || !std::all_of(write.paths.cbegin(), write.paths.cend(), [this](const QString& path) {
                          return m_queuedDocuments.value(path).writes == 1;
                      })))
            return;
        write.sending = std::make_shared<Sending>();
        send(m_remote, write.sending, CommitRequest{write.writeId, write.operations, {}, write.documents});
    }
}

QCoro::Task<> CloudDatabase::send(std::shared_ptr<RemoteStore> remote, std::shared_ptr<Sending> sending,
                                  CommitRequest request)
{
    try {
        sending->result = co_await remote->commit(std::move(request));
    } catch (...) {
        sending->failure = std::current_exception();
    }
    sending->answered.finish();
}

void CloudDatabase::forgetSends()
{
    // Answers still on their way are dropped; the writes go again, the store applying each once.
    for (QueuedWrite& write : m_queue)
        write.sending.reset();
}

void CloudDatabase::schedulePump()
{
    if (m_pumpScheduled || m_pumping || m_queue.empty())
        return;
    m_pumpScheduled = true;
    std::weak_ptr<CloudDatabase> weak = self();
    QMetaObject::invokeMethod(
        &m_context,
        [weak] {
            if (const auto alive = weak.lock()) {
                alive->m_pumpScheduled = false;
                alive->pump();
            }
        },
        Qt::QueuedConnection);
}

QCoro::Task<> CloudDatabase::pump()
{
    if (m_pumping)
        co_return;
    // Not held while the store has the write: a database let go then closes, its link fails
    // what it sent, and the write goes again after the next start.
    const std::weak_ptr<CloudDatabase> weak = self();
    // Held from an answer until the next wait: what a settled write resumes may let the database
    // go, and it must then go at the release below, not under the loop still reading it.
    std::shared_ptr<CloudDatabase> keepAlive;
    m_pumping = true;
    while (!m_queue.empty()) {
        sendAhead();
        const qint64 sequence = m_queue.front().sequence;
        const std::shared_ptr<Sending> sending = m_queue.front().sending;
        keepAlive.reset();
        // Only this loop takes writes out of the queue or forgets their sends.
        co_await sending->answered.wait();
        keepAlive = weak.lock();
        if (!keepAlive)
            co_return;
        const std::exception_ptr failure = sending->failure;
        if (failure) {
            const std::optional<DatabaseError> error = databaseErrorOf(failure);
            if (!error) {
                // Named, as every argument built inside a co_await: g++ 12 destroys such
                // temporaries twice.
                const DatabaseError unknown(DatabaseError::Kind::Internal,
                                            QStringLiteral("The store of record failed the write."));
                co_await reject(sequence, unknown);
                continue;
            }
            if (isLinkFailure(*error)) {
                forgetSends();
                linkDown();
                break;
            }
            co_await reject(sequence, *error);
            continue;
        }
        linkUp();
        const CommitResult result = *sending->result;
        const bool acknowledged = co_await acknowledge(sequence, result);
        if (!acknowledged) {
            forgetSends();
            break;
        }
    }
    m_pumping = false;
}

QCoro::Task<bool> CloudDatabase::refreshStale(QSet<QString> paths, qint64 sequence)
{
    // The store's version of each document must include the write; when its change did not
    // come (a lost acknowledgement, a change stream that lags), ask for it.
    for (const QString& path : paths) {
        if (sequence > 0) {
            if (!m_queue.empty()) {
                const QHash<QString, ReceivedState>& received = m_queue.front().received;
                const auto it = received.constFind(path);
                if (it != received.constEnd() && it->version >= sequence)
                    continue;
            }
            const std::optional<CacheRow> row = m_cache.row(path);
            if (row && row->remoteVersion >= sequence)
                continue;
        }
        std::exception_ptr failure;
        try {
            co_await fetchDocument(path);
        } catch (...) {
            failure = std::current_exception();
        }
        // Any other failure is a document the store cannot give back now: the write is done
        // all the same.
        if (failure && isLinkFailure(failure))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> CloudDatabase::acknowledge(qint64 sequence, CommitResult result)
{
    const QSet<QString> paths = m_queue.front().paths;
    // Sent again later under the same id, which the store answers without applying it twice.
    const bool refreshed = co_await refreshStale(paths, result.sequence);
    if (!refreshed)
        co_return false;

    finishQueued(sequence, result.sequence, std::nullopt);
    co_return true;
}

QCoro::Task<> CloudDatabase::reject(qint64 sequence, DatabaseError error)
{
    // The store's own versions to restore, as they are now: the refusal may come from a change
    // this client has not seen. Documents it cannot give now leave the cache.
    const QSet<QString> paths = m_queue.front().paths;
    co_await refreshStale(paths, 0);
    finishQueued(sequence, 0, error);
}

void CloudDatabase::finishQueued(qint64 sequence, qint64 version, const std::optional<DatabaseError>& error)
{
    if (m_queue.empty() || m_queue.front().sequence != sequence)
        return;
    QueuedWrite write = std::move(m_queue.front());
    m_queue.pop_front();
    for (const QString& path : write.paths)
        heardOf(path);
    // Each document of the write with its last operation: when that is a whole set kept encoded
    // and no later write names the document, that encoded document is what its row shows.
    QList<std::pair<QString, qsizetype>> settled;
    settled.reserve(write.paths.size());
    if (write.operations.size() == write.paths.size()) {
        for (qsizetype i = 0; i < write.operations.size(); ++i)
            settled.append({write.operations.at(i).path, i});
    } else {
        QHash<QString, qsizetype> lastOperation;
        lastOperation.reserve(write.paths.size());
        for (qsizetype i = 0; i < write.operations.size(); ++i)
            lastOperation.insert(write.operations.at(i).path, i);
        for (auto it = lastOperation.constBegin(); it != lastOperation.constEnd(); ++it)
            settled.append({it.key(), it.value()});
    }
    m_cache.begin();
    try {
        m_cache.removeQueuedWrite(sequence);
        for (const auto& [path, last] : std::as_const(settled)) {
            if (!error && m_queuedDocuments.value(path).writes == 1) {
                const auto received = write.received.constFind(path);
                if (last < write.documents.size() && !write.documents.at(last).isEmpty() &&
                    received != write.received.constEnd() && received->exists && received->version == version &&
                    sameBytes(received->bytes, write.documents.at(last))) {
                    // The store holds the document as this write made it (its own echo), which
                    // is what the row shows: nothing in the row changes, and it is not read.
                    m_cache.keepAsAcknowledged(path, sequence, version);
                    continue;
                }
            }
            // Read while the write still counts, so that the row keeps the store's version apart.
            std::optional<CacheRow> row = m_cache.row(path);
            if (!row)
                continue;
            takeReceived(write.received, path, *row);
            row->pending = std::max(0, row->pending - 1);
            if (row->pending == 0 && row->remoteVersion < 0) {
                m_cache.removeRow(path);
                continue;
            }
            const bool echoed = row->pending == 0 && row->exists == row->remoteExists && row->local == row->remote;
            if (echoed && !error && row->writtenBy == sequence && row->remoteVersion == version) {
                // The store holds what the cache shows, as this write made it (its own echo):
                // nothing in the row changes.
                m_cache.keepAsAcknowledged(path, sequence, version);
                continue;
            }
            if (row->pending == 0) {
                row->exists = row->remoteExists;
                row->local = row->remote;
            } else if (error) {
                rebuildView(path, *row, sequence);
            }
            // Acknowledged with later writes still queued: the view already holds this write,
            // and takes the store's version once the last of them is acknowledged.
            m_cache.putRow(path, *row);
        }
        m_cache.commit();
    } catch (const DatabaseError& cacheError) {
        m_cache.rollback();
        qWarning("Cloud database: the cache could not take the store's answer: %s", qPrintable(cacheError.message()));
    }
    for (const QString& path : write.paths) {
        auto it = m_queuedDocuments.find(path);
        if (it == m_queuedDocuments.end())
            continue;
        if (it->referencedBy == sequence)
            it->referencedBy = 0;
        if (--it->writes <= 0)
            m_queuedDocuments.erase(it);
    }
    markChanged(write.paths);
    emit m_events.pendingWritesChanged(int(m_queue.size()));
    if (error) {
        emit m_events.writeRejected(
            WriteRejection{write.writeId, QStringList(write.paths.begin(), write.paths.end()), error->kind(),
                          error->message()});
        write.completion.fail(std::make_exception_ptr(*error));
    } else {
        emit m_events.writeAcknowledged(write.writeId);
        write.completion.finish();
    }
    settleDrainWaiters();
}

QCoro::Task<> CloudDatabase::waitForPendingWrites()
{
    Completion drained;
    if (m_queue.empty())
        drained.finish();
    else
        m_drainWaiters.emplace_back(m_queue.back().sequence, drained);
    return drained.wait();
}

void CloudDatabase::settleDrainWaiters()
{
    const qint64 oldest = m_queue.empty() ? std::numeric_limits<qint64>::max() : m_queue.front().sequence;
    std::vector<Completion> settled;
    for (auto it = m_drainWaiters.begin(); it != m_drainWaiters.end();) {
        if (it->first < oldest) {
            settled.push_back(it->second);
            it = m_drainWaiters.erase(it);
        } else {
            ++it;
        }
    }
    for (Completion& completion : settled)
        completion.finish();
}

// Transactions

QCoro::Task<std::optional<StoredDocument>> CloudDatabase::readForTransaction(QString path)
{
    const QString what = transactionsNeedTheStore();
    std::optional<std::optional<StoredDocument>> answer = co_await serverAnswer(fetchDocument(path), Source::Server, what);
    co_return std::optional<StoredDocument>(std::move(*answer));
}

QCoro::Task<> CloudDatabase::runTransaction(TransactionHandler handler)
{
    const auto keepAlive = self();
    RetryPause pause(firstAbortPause, longestAbortPause);
    for (int attempt = 1;; ++attempt) {
        const auto backend = std::make_shared<CloudTransaction>(keepAlive);
        auto run = std::make_shared<HandlerRun>(HandlerRun{handler, Transaction(backend)});
        std::exception_ptr failure;
        try {
            co_await runHandler(run);
        } catch (...) {
            failure = std::current_exception();
        }
        backend->finish();
        if (failure)
            std::rethrow_exception(failure);
        try {
            CommitRequest request{newWriteId(), backend->operations(), backend->preconditions()};
            co_await m_remote->commit(std::move(request));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            linkUp();
            co_return;
        }
        noteFailure(failure);
        const std::optional<DatabaseError> error = databaseErrorOf(failure);
        if (error && error->kind() == DatabaseError::Kind::Aborted && attempt < transactionAttempts) {
            co_await delay(pause.next(), m_clock);
            continue;
        }
        // Sent and unanswered: the store may have applied it, so the caller must not take it
        // for a refusal before sending (Unavailable, as a read that could not reach the store
        // fails) and make the change another way.
        if (isLinkFailure(failure))
            throw DatabaseError(DatabaseError::Kind::DeadlineExceeded,
                                QStringLiteral("The cloud database cannot be reached: the transaction was sent and "
                                               "its outcome is unknown."));
        std::rethrow_exception(failure);
    }
}

// Streams

template <typename T>
SnapshotStream<T> CloudDatabase::watch(Listener listener, std::weak_ptr<StreamChannel<T>> Listener::*channelSlot)
{
    std::weak_ptr<CloudDatabase> weak = self();
    return SnapshotStream<T>([weak, listener, channelSlot](const std::shared_ptr<StreamChannel<T>>& channel) {
        const auto database = weak.lock();
        if (!database)
            throw DatabaseError::state(QStringLiteral("The cloud database has closed."));
        Listener subscribed = listener;
        subscribed.*channelSlot = channel;
        const quint64 id = ++database->m_nextListener;
        const auto [scope, key] = WatchIndex::keyOf(subscribed.spec, subscribed.reference, subscribed.document);
        database->m_watchIndex.add(id, scope, key);
        Listener& stored = database->m_listeners.emplace(id, std::move(subscribed)).first->second;
        const ListenTarget target = stored.document ? ListenTarget::ofDocument(stored.reference.path())
                                                    : ListenTarget::ofQuery(stored.spec);
        stored.follow = database->m_remote->follow(target, [weak, id](const DatabaseError& error) {
            const auto alive = weak.lock();
            if (!alive)
                return;
            const auto it = alive->m_listeners.find(id);
            if (it != alive->m_listeners.end())
                failListener(it->second, std::make_exception_ptr(error));
        });
        channel->setOnCancel([weak, id] {
            if (const auto alive = weak.lock())
                alive->removeListener(id);
        });
        // What the cache knows, at once; the store's answer follows.
        bool known = true;
        try {
            known = stored.document ? database->m_cache.row(stored.reference.path()).has_value()
                                    : !database->cachedQuery(stored.spec).isEmpty();
        } catch (const DatabaseError&) {
        }
        if (known || !database->m_online)
            database->emitTo(stored);
        if (database->m_online)
            database->syncListener(id);
    });
}

SnapshotStream<DocumentSnapshot> CloudDatabase::documentSnapshots(DocumentReference reference,
                                                                  bool includeMetadataChanges)
{
    Listener listener;
    listener.document = true;
    listener.includeMetadata = includeMetadataChanges;
    listener.reference = std::move(reference);
    return watch(std::move(listener), &Listener::documentChannel);
}

SnapshotStream<QuerySnapshot> CloudDatabase::querySnapshots(QuerySpec spec, bool includeMetadataChanges)
{
    Listener listener;
    listener.includeMetadata = includeMetadataChanges;
    listener.spec = std::move(spec);
    return watch(std::move(listener), &Listener::queryChannel);
}

void CloudDatabase::removeListener(quint64 id)
{
    const auto it = m_listeners.find(id);
    if (it == m_listeners.end())
        return;
    const Listener& listener = it->second;
    m_remote->unfollow(listener.follow);
    const auto [scope, key] = WatchIndex::keyOf(listener.spec, listener.reference, listener.document);
    m_watchIndex.remove(id, scope, key);
    m_listeners.erase(it);
    m_dirtyListeners.erase(id);
}

QCoro::Task<> CloudDatabase::syncListener(quint64 id)
{
    const auto keepAlive = self();
    auto it = m_listeners.find(id);
    if (it == m_listeners.end())
        co_return;
    const bool document = it->second.document;
    const QString path = it->second.reference.path();
    const QuerySpec spec = it->second.spec;
    std::exception_ptr failure;
    try {
        if (document)
            co_await fetchDocument(path);
        else
            co_await fetchQuery(spec);
    } catch (...) {
        failure = std::current_exception();
    }
    it = m_listeners.find(id);
    if (it == m_listeners.end())
        co_return;
    Listener& listener = it->second;
    if (failure) {
        if (!isLinkFailure(failure))
            failListener(listener, failure);
        else if (!listener.emitted)
            emitTo(listener);
        co_return;
    }
    listener.synced = true;
    emitTo(listener);
}

void CloudDatabase::markChanged(const QSet<QString>& paths, bool emitNow)
{
    if (paths.isEmpty() || m_listeners.empty())
        return;
    const std::set<quint64> affected = m_watchIndex.affectedBy(paths);
    if (affected.empty())
        return;
    m_dirtyListeners.insert(affected.begin(), affected.end());
    if (emitNow)
        flushListeners();
    else
        scheduleFlush();
}

void CloudDatabase::markAllListeners()
{
    for (const auto& [id, listener] : m_listeners)
        m_dirtyListeners.insert(id);
    scheduleFlush();
}

void CloudDatabase::scheduleFlush()
{
    if (m_flushScheduled || m_dirtyListeners.empty())
        return;
    m_flushScheduled = true;
    std::weak_ptr<CloudDatabase> weak = self();
    QMetaObject::invokeMethod(
        &m_context,
        [weak] {
            if (const auto alive = weak.lock())
                alive->flushListeners();
        },
        Qt::QueuedConnection);
}

void CloudDatabase::flushListeners()
{
    m_flushScheduled = false;
    const std::set<quint64> dirty = std::exchange(m_dirtyListeners, {});
    for (const quint64 id : dirty) {
        const auto it = m_listeners.find(id);
        if (it != m_listeners.end())
            emitTo(it->second);
    }
}

void CloudDatabase::failListener(Listener& listener, std::exception_ptr failure)
{
    // Whichever of its channels is still alive.
    if (const auto channel = listener.queryChannel.lock())
        channel->addError(failure);
    else if (const auto documentChannel = listener.documentChannel.lock())
        documentChannel->addError(failure);
}

void CloudDatabase::emitTo(Listener& listener)
{
    const bool fromCache = !listener.synced || !m_online;
    QList<ViewDocument> documents;
    std::exception_ptr failure;
    try {
        if (listener.document) {
            const auto view = cachedDocument(listener.reference.path());
            if (view && *view)
                documents.append(**view);
        } else {
            documents = cachedQuery(listener.spec);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        failListener(listener, failure);
        return;
    }
    bool anyPending = false;
    for (const ViewDocument& document : documents)
        anyPending = anyPending || document.pending;
    const SnapshotMetadata metadata{anyPending, fromCache};

    bool sameDocuments = listener.emitted && listener.last.size() == documents.size();
    bool sameMetadata = metadata == listener.lastMetadata;
    for (qsizetype i = 0; sameDocuments && i < documents.size(); ++i) {
        sameDocuments = listener.last.at(i).path == documents.at(i).path &&
                        listener.last.at(i).bytes == documents.at(i).bytes;
        sameMetadata = sameMetadata && listener.last.at(i).pending == documents.at(i).pending;
    }
    if (sameDocuments && (sameMetadata || !listener.includeMetadata))
        return;
    listener.emitted = true;
    listener.last = documents;
    listener.lastMetadata = metadata;

    const auto engine = self();
    if (const auto channel = listener.documentChannel.lock()) {
        const bool exists = !documents.isEmpty();
        channel->add(DocumentSnapshot(
            listener.reference,
            shownView(exists ? std::optional<QVariantMap>(documents.first().data) : std::nullopt,
                      exists && documents.first().pending),
            metadata));
    } else if (const auto channel = listener.queryChannel.lock()) {
        QList<DocumentSnapshot> snapshots;
        snapshots.reserve(documents.size());
        for (const ViewDocument& document : documents)
            snapshots.append(DocumentSnapshot(DocumentReference(engine, document.path),
                                              shownView(document.data, document.pending),
                                              SnapshotMetadata{document.pending, fromCache}));
        channel->add(QuerySnapshot(engine, std::move(snapshots), metadata));
    }
}
