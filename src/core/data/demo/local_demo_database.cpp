#include "core/data/demo/local_demo_database.h"

#include "core/async/with_timeout.h"
#include "core/data/db/collecting_batch.h"
#include "core/data/db/transaction_run.h"
#include "core/data/db/values.h"
#include "core/data/db/document_paths.h"
#include "core/data/db/query_reader.h"
#include "core/data/demo/local_demo_transaction.h"


namespace {

constexpr std::chrono::seconds transactionTimeout{30};

DatabaseError closedError()
{
    return DatabaseError::state(QStringLiteral("This demo session has ended."));
}

}  // namespace

std::shared_ptr<LocalDemoDatabase> LocalDemoDatabase::create(Clock& clock)
{
    return std::shared_ptr<LocalDemoDatabase>(new LocalDemoDatabase(clock));
}

LocalDemoDatabase::LocalDemoDatabase(Clock& clock)
    : m_clock(clock), m_chain(&m_context)
{
}

LocalDemoDatabase::~LocalDemoDatabase() = default;

std::shared_ptr<LocalDemoDatabase> LocalDemoDatabase::self()
{
    return std::static_pointer_cast<LocalDemoDatabase>(shared_from_this());
}

void LocalDemoDatabase::checkOpen() const
{
    if (m_closed)
        throw closedError();
}

DatabaseError LocalDemoDatabase::mixedReferences()
{
    return DatabaseError::state(QStringLiteral("Cannot mix demo and live references."));
}

void LocalDemoDatabase::checkPath(const QString& path, bool document) const
{
    checkOpen();
    if (!DocumentPaths::isWellFormed(path, document)) {
        throw DatabaseError::argument(QStringLiteral("Invalid local ") +
                                      (document ? QStringLiteral("document") : QStringLiteral("collection")) +
                                      QStringLiteral(" path: ") + path);
    }
}

void LocalDemoDatabase::checkDocumentPath(const QString& path) const
{
    checkPath(path, true);
}

void LocalDemoDatabase::checkCollectionPath(const QString& path) const
{
    checkPath(path, false);
}

void LocalDemoDatabase::checkCollectionId(const QString& collectionId) const
{
    if (!DocumentPaths::isCollectionId(collectionId))
        throw DatabaseError::argument(QStringLiteral("Enter a collection ID without slashes."));
}

QString LocalDemoDatabase::newDocumentId()
{
    return QStringLiteral("local_") + QString::number(++m_idCounter);
}

DocumentSnapshot LocalDemoDatabase::readDocument(const DocumentReference& reference) const
{
    checkOpen();
    return DocumentSnapshot(reference, m_store.document(reference.path()));
}

QList<QueryCandidate> LocalDemoDatabase::scan(const QueryReader& reader, const QuerySpec& spec) const
{
    QueryReader::Collections collections;
    const auto gather = [this, &collections](const QString& collectionPath) {
        if (const DemoDocumentStore::Collection* collection = m_store.collection(collectionPath))
            collections.append({collectionPath, collection});
    };
    if (spec.group) {
        for (const QString& collectionPath : m_store.groupPaths(spec.path))
            gather(collectionPath);
    } else {
        gather(spec.path);
    }
    return reader.read(collections);
}

QuerySnapshot LocalDemoDatabase::readQuery(const QuerySpec& spec) const
{
    checkOpen();
    const QueryReader reader(spec);
    QList<QueryCandidate> result;
    const std::optional<FieldPath> field = reader.indexedField();
    const DemoDocumentStore::MomentIndex* index = field ? m_store.momentIndex(spec.path, *field) : nullptr;
    // The index serves a field that holds nothing but moments; any other value needs the
    // scan's comparison rules (and its errors), and nulls the scan unless a condition drops them.
    if (index && index->otherValues == 0 && (index->nulls == 0 || !spec.filters.isEmpty()))
        result = reader.read(spec.path, *m_store.collection(spec.path), *index);
    else
        result = scan(reader, spec);

    auto engine = std::const_pointer_cast<DatabaseEngine>(shared_from_this());
    QList<DocumentSnapshot> docs;
    docs.reserve(result.size());
    for (const QueryCandidate& document : result)
        docs.append(DocumentSnapshot(DocumentReference(engine, document.path), document.data));
    return QuerySnapshot(engine, std::move(docs));
}

QCoro::Task<DocumentSnapshot> LocalDemoDatabase::getDocument(DocumentReference reference, Source)
{
    co_return readDocument(reference);
}

QCoro::Task<QuerySnapshot> LocalDemoDatabase::getQuery(QuerySpec spec, Source)
{
    co_return readQuery(spec);
}

QCoro::Task<qint64> LocalDemoDatabase::count(QuerySpec spec, Source)
{
    co_return qint64(readQuery(spec).size());
}

quint64 LocalDemoDatabase::addListener(Listener listener)
{
    const quint64 id = ++m_nextListener;
    const auto [scope, key] =
        WatchIndex::keyOf(listener.spec, listener.reference, bool(listener.documentChannel.lock()));
    m_watchIndex.add(id, scope, key);
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void LocalDemoDatabase::removeListener(quint64 id)
{
    const auto it = m_listeners.find(id);
    if (it == m_listeners.end())
        return;
    // The channel may be gone already: take the id out under both keys.
    for (const bool document : {true, false}) {
        const auto [scope, key] = WatchIndex::keyOf(it->second.spec, it->second.reference, document);
        m_watchIndex.remove(id, scope, key);
    }
    m_listeners.erase(it);
}

void LocalDemoDatabase::emitTo(const Listener& listener) const
{
    if (const auto channel = listener.documentChannel.lock()) {
        try {
            channel->add(readDocument(listener.reference));
        } catch (...) {
            channel->addError(std::current_exception());
        }
    } else if (const auto channel = listener.queryChannel.lock()) {
        try {
            channel->add(readQuery(listener.spec));
        } catch (...) {
            channel->addError(std::current_exception());
        }
    }
}

template <typename T>
SnapshotStream<T> LocalDemoDatabase::watch(Listener listener, std::weak_ptr<StreamChannel<T>> Listener::*channelSlot)
{
    std::weak_ptr<LocalDemoDatabase> weak = self();
    return SnapshotStream<T>([weak, listener, channelSlot](const std::shared_ptr<StreamChannel<T>>& channel) {
        const auto database = weak.lock();
        if (!database)
            throw closedError();
        database->checkOpen();
        Listener subscribed = listener;
        subscribed.*channelSlot = channel;
        const quint64 id = database->addListener(subscribed);
        channel->setOnCancel([weak, id] {
            if (const auto alive = weak.lock())
                alive->removeListener(id);
        });
        database->emitTo(subscribed);
    });
}

SnapshotStream<DocumentSnapshot> LocalDemoDatabase::documentSnapshots(DocumentReference reference, bool)
{
    Listener listener;
    listener.reference = std::move(reference);
    return watch(std::move(listener), &Listener::documentChannel);
}

SnapshotStream<QuerySnapshot> LocalDemoDatabase::querySnapshots(QuerySpec spec, bool)
{
    Listener listener;
    listener.spec = std::move(spec);
    return watch(std::move(listener), &Listener::queryChannel);
}

void LocalDemoDatabase::notify(const QSet<QString>& changedPaths)
{
    for (const quint64 id : m_watchIndex.affectedBy(changedPaths)) {
        const auto it = m_listeners.find(id);
        if (it != m_listeners.end())
            emitTo(it->second);
    }
}

void LocalDemoDatabase::commit(const QList<WriteOperation>& operations)
{
    checkOpen();
    QList<std::pair<QString, std::optional<QVariantMap>>> staged;
    QHash<QString, qsizetype> stagedIndex;
    for (const WriteOperation& operation : operations) {
        const auto stagedAt = stagedIndex.constFind(operation.path);
        const std::optional<QVariantMap> current =
            stagedAt != stagedIndex.constEnd() ? staged.at(*stagedAt).second : m_store.document(operation.path);
        if (operation.kind == WriteOperation::Kind::Update && !current)
            throw missingDocumentError(operation.path);
        std::optional<QVariantMap> next = current;
        m_applier.applyOperation(next, operation, m_clock.now());
        if (stagedAt != stagedIndex.constEnd()) {
            staged[*stagedAt].second = std::move(next);
        } else {
            stagedIndex.insert(operation.path, staged.size());
            staged.append({operation.path, std::move(next)});
        }
    }
    QSet<QString> changed;
    for (auto& [path, data] : staged) {
        if (data)
            m_store.put(path, std::move(*data));
        else
            m_store.remove(path);
        changed.insert(path);
    }
    if (!changed.isEmpty())
        notify(changed);
}

QCoro::Task<> LocalDemoDatabase::commitQueued(QList<WriteOperation> operations)
{
    // Held from the turn's start, not while queued: a queued write must not keep a dropped
    // database (and the clock it reads) alive.
    std::shared_ptr<LocalDemoDatabase> keepAlive;
    const auto turn = co_await m_chain.next();
    if (!turn)
        throw closedError();
    keepAlive = self();
    commit(operations);
}

QCoro::Task<> LocalDemoDatabase::write(WriteOperation operation)
{
    return commitQueued({std::move(operation)});
}

std::shared_ptr<WriteBatchBackend> LocalDemoDatabase::batch()
{
    const auto database = self();
    return std::make_shared<CollectingBatch>(
        database, [database](QList<WriteOperation> operations) { return database->commitQueued(std::move(operations)); },
        QStringLiteral("This local batch has already committed."), mixedReferences());
}

QCoro::Task<> LocalDemoDatabase::runTransaction(TransactionHandler handler)
{
    std::shared_ptr<LocalDemoDatabase> keepAlive;
    const auto turn = co_await m_chain.next();
    if (!turn)
        throw closedError();
    keepAlive = self();
    checkOpen();
    const auto backend = std::make_shared<LocalDemoTransaction>(keepAlive);
    auto run = std::make_shared<HandlerRun>(HandlerRun{std::move(handler), Transaction(backend)});
    try {
        co_await withTimeout(runHandler(std::move(run)), transactionTimeout, m_clock);
        commit(backend->operations());
    } catch (...) {
        backend->finish();
        throw;
    }
    backend->finish();
}

QCoro::Task<> LocalDemoDatabase::waitForPendingWrites()
{
    const auto turn = co_await m_chain.next();
    if (!turn)
        throw closedError();
}

void LocalDemoDatabase::applySettings(const DatabaseSettings&)
{
    throw unavailable(Surface::Database, QStringLiteral("settings"));
}

DatabaseError LocalDemoDatabase::missingDocumentError(const QString& path) const
{
    return DatabaseError::state(QStringLiteral("Local record does not exist: ") + path);
}

DatabaseError LocalDemoDatabase::unavailable(Surface surface, const QString& member) const
{
    switch (surface) {
    case Surface::Database:
        return DatabaseError::unsupported(member + QStringLiteral(" is unavailable in the local demo database."));
    case Surface::Document:
        return DatabaseError::unsupported(member + QStringLiteral(" is unavailable for local documents."));
    case Surface::Query:
        return DatabaseError::unsupported(member + QStringLiteral(" is unavailable in the local demo query."));
    case Surface::Snapshot:
        return DatabaseError::unsupported(member + QStringLiteral(" is unavailable for local snapshots."));
    case Surface::Aggregate:
        break;
    }
    return DatabaseError::unsupported(member + QStringLiteral(" is unavailable for local aggregates."));
}

void LocalDemoDatabase::loadSeedData(const SeedDocuments& documents)
{
    checkOpen();
    QSet<QString> loaded;
    loaded.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const QString& path = documents.paths().at(i);
        checkDocumentPath(path);
        m_store.put(path, documents.documents().at(i));
        loaded.insert(path);
    }
    if (!loaded.isEmpty())
        notify(loaded);
}

QCoro::Task<> LocalDemoDatabase::close()
{
    m_closed = true;
    m_store.clear();
    const std::map<quint64, Listener> listeners = std::exchange(m_listeners, {});
    m_watchIndex.clear();
    for (const auto& [id, listener] : listeners) {
        if (const auto channel = listener.documentChannel.lock())
            channel->close();
        else if (const auto channel = listener.queryChannel.lock())
            channel->close();
    }
    co_return;
}
