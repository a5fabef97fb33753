#include "store/document_store_thread.h"

#include "store/cloud_document_store.h"

#include "core/async/completion.h"
#include "core/data/db/database_error.h"

#include <map>
#include <utility>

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
    // Set when the store goes or closes to this thread: answers still on their way are dropped.
    std::atomic<bool> closed = false;
    // The calls of this thread not answered yet, by number.
    std::map<quint64, Completion> unanswered;
    quint64 lastCall = 0;

    // Ends every call still awaited with `failure`; a waiter resumed here that calls again
    // finds the caller closed.
    void failUnanswered(const std::exception_ptr& failure)
    {
        closed = true;
        while (!unanswered.empty()) {
            Completion done = unanswered.begin()->second;
            unanswered.erase(unanswered.begin());
            done.fail(failure);
        }
    }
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
    const auto failure = std::make_exception_ptr(closed());
    std::vector<std::unique_ptr<Caller>> callers;
    {
        // Not held while waiters resume: one that calls again makes a caller of its own, closed.
        const QMutexLocker lock(&m_callersLock);
        callers = std::exchange(m_callers, {});
    }
    for (std::unique_ptr<Caller>& caller : callers) {
        QThread* home = caller->thread();
        if (home == QThread::currentThread()) {
            caller->failUnanswered(failure);
        } else if (home && !home->isFinished()) {
            // A caller whose thread still runs fails its calls there and goes, after what is
            // already posted to it (answers it then drops).
            Caller* away = caller.release();
            away->closed = true;
            QMetaObject::invokeMethod(away, [away, failure] { away->failUnanswered(failure); }, Qt::QueuedConnection);
            away->deleteLater();
        } else {
            // Its thread has ended, and what it awaited with it.
            caller->closed = true;
        }
    }
}

DatabaseError DocumentStoreThread::closed()
{
    return {DatabaseError::Kind::Unavailable, QStringLiteral("The store of record has closed.")};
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
    if (m_closing || asking->closed)
        throw closed();
    const quint64 number = ++asking->lastCall;
    asking->unanswered.emplace(number, answer->done);
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, work = std::move(work), answer, asking, number] {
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
            tell(asking, changes, [asking, number, answer, failure] {
                asking->unanswered.erase(number);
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

void DocumentStoreThread::closeCallsHere()
{
    // Kept, closed, until the store goes: a call made here later fails at once.
    callerHere().failUnanswered(std::make_exception_ptr(closed()));
}
