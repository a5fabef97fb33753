#include "store/document_store_thread.h"

#include "store/cloud_document_store.h"

#include "core/async/completion.h"

namespace {

template <typename T>
struct StoreAnswer
{
    std::optional<T> value;
    Completion done;
};

}  // namespace

// Where one calling thread takes its answers and change notices; touched on that thread only,
// but for `closed`.
class DocumentStoreThread::Caller final : public QObject
{
public:
    StoreChangeListeners listeners;
    // Set when the store goes: answers still on their way are dropped.
    std::atomic<bool> closed = false;
};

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
    for (std::unique_ptr<Caller>& caller : m_callers) {
        caller->closed = true;
        QThread* home = caller->thread();
        // A caller whose thread still runs goes there, after what is already posted to it.
        if (home && home != QThread::currentThread() && !home->isFinished())
            caller.release()->deleteLater();
    }
}

DocumentStoreThread::Caller& DocumentStoreThread::callerHere()
{
    QThread* here = QThread::currentThread();
    const QMutexLocker lock(&m_callersLock);
    for (const std::unique_ptr<Caller>& caller : m_callers) {
        if (caller->thread() == here)
            return *caller;
    }
    m_callers.push_back(std::make_unique<Caller>());
    return *m_callers.back();
}

void DocumentStoreThread::tell(Caller* asking, std::shared_ptr<const QList<StoreChange>> changes,
                               std::function<void()> answer)
{
    const QMutexLocker lock(&m_callersLock);
    for (const std::unique_ptr<Caller>& owned : m_callers) {
        Caller* caller = owned.get();
        if (caller != asking && changes->isEmpty())
            continue;
        // Dropped with the caller when it has gone.
        QMetaObject::invokeMethod(
            caller,
            [caller, changes, answer = caller == asking ? answer : std::function<void()>()] {
                if (caller->closed)
                    return;
                if (!changes->isEmpty())
                    caller->listeners.notify(*changes);
                if (answer)
                    answer();
            },
            Qt::QueuedConnection);
    }
}

template <typename T>
QCoro::Task<T> DocumentStoreThread::call(std::function<T(CloudDocumentStore&, QList<StoreChange>&)> work)
{
    const auto answer = std::make_shared<StoreAnswer<T>>();
    Caller* asking = &callerHere();
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, work = std::move(work), answer, asking] {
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
            tell(asking, changes, [answer, failure] {
                if (failure)
                    answer->done.fail(failure);
                else
                    answer->done.finish();
            });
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
    return commitJudged(std::move(request), {}, {});
}

QCoro::Task<CommitResult> DocumentStoreThread::commitJudged(CommitRequest request, QStringList reads, CommitJudge judge)
{
    return call<CommitResult>(
        [request, reads, judge](CloudDocumentStore& store, QList<StoreChange>& changes) mutable {
            CommitResult result = store.applyJudged(request, reads, judge, changes);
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
    return callerHere().listeners.add(std::move(listener));
}

void DocumentStoreThread::removeChangeListener(quint64 id)
{
    callerHere().listeners.remove(id);
}

void DocumentStoreThread::forgetCallsHere()
{
    QThread* here = QThread::currentThread();
    const QMutexLocker lock(&m_callersLock);
    for (auto it = m_callers.begin(); it != m_callers.end(); ++it) {
        if ((*it)->thread() == here) {
            // Deleted on its own thread: what is posted to it goes with it.
            m_callers.erase(it);
            return;
        }
    }
}
