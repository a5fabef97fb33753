#include "store/document_store_thread.h"

#include "store/cloud_document_store.h"

#include "core/async/completion.h"

namespace {

template <typename T>
struct Answer
{
    std::optional<T> value;
    Completion done;
};

}  // namespace

DocumentStoreThread::DocumentStoreThread(const QString& filePath, const Clock& clock)
    : m_store(std::make_unique<CloudDocumentStore>(filePath, clock)), m_worker(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("store of record"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

DocumentStoreThread::~DocumentStoreThread()
{
    m_closing = true;
    m_thread.quit();
    m_thread.wait();
}

template <typename T>
QCoro::Task<T> DocumentStoreThread::call(std::function<T(CloudDocumentStore&, QList<StoreChange>&)> work)
{
    const auto answer = std::make_shared<Answer<T>>();
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, work = std::move(work), answer] {
            if (m_closing)
                return;
            auto changes = std::make_shared<QList<StoreChange>>();
            std::exception_ptr failure;
            try {
                answer->value.emplace(work(*m_store, *changes));
            } catch (...) {
                failure = std::current_exception();
                changes->clear();
            }
            // Dropped with m_home when this object has gone.
            QMetaObject::invokeMethod(
                &m_home,
                [this, answer, changes, failure] {
                    if (!changes->isEmpty())
                        m_listeners.notify(*changes);
                    if (failure)
                        answer->done.fail(failure);
                    else
                        answer->done.finish();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // Rethrows the store's failure.
    co_await answer->done.wait();
    T value = std::move(*answer->value);
    co_return value;
}

QCoro::Task<std::optional<StoredDocument>> DocumentStoreThread::getDocument(QString path)
{
    return call<std::optional<StoredDocument>>(
        [path](CloudDocumentStore& store, QList<StoreChange>&) { return store.read(path); });
}

QCoro::Task<QList<std::optional<StoredDocument>>> DocumentStoreThread::getDocuments(QStringList paths)
{
    return call<QList<std::optional<StoredDocument>>>(
        [paths](CloudDocumentStore& store, QList<StoreChange>&) { return store.readAll(paths); });
}

QCoro::Task<QList<StoredDocument>> DocumentStoreThread::runQuery(QuerySpec spec)
{
    return call<QList<StoredDocument>>(
        [spec](CloudDocumentStore& store, QList<StoreChange>&) { return store.query(spec); });
}

QCoro::Task<qint64> DocumentStoreThread::count(QuerySpec spec)
{
    return call<qint64>(
        [spec](CloudDocumentStore& store, QList<StoreChange>&) { return qint64(store.query(spec).size()); });
}

QCoro::Task<CommitResult> DocumentStoreThread::commit(CommitRequest request)
{
    return call<CommitResult>([request](CloudDocumentStore& store, QList<StoreChange>& changes) {
        CommitResult result = store.apply(request, changes);
        result.changes = changes;
        return result;
    });
}

QCoro::Task<StoreChangesSince> DocumentStoreThread::changesSince(ListenTarget target, qint64 after)
{
    return call<StoreChangesSince>([target, after](CloudDocumentStore& store, QList<StoreChange>&) {
        return store.readChangesSince(target, after);
    });
}

quint64 DocumentStoreThread::addChangeListener(ChangeListener listener)
{
    return m_listeners.add(std::move(listener));
}

void DocumentStoreThread::removeChangeListener(quint64 id)
{
    m_listeners.remove(id);
}
