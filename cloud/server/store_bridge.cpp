/*
 * Runs store calls on the store's thread and brings the results back to the bridge's own. across()
 * posts the work to m_storeHome and waits; runThere() opens the store there, awaits the work and
 * posts the completion to m_home. Change notices return by the same kind of queued call, through a
 * single listener on the store shared by all listeners here.
 */
#include "server/store_bridge.h"

#include "core/async/completion.h"

#include <QPointer>

namespace {

// Shared by both threads without a lock: value is written on the store's thread before the
// completion is queued, and read after it has arrived.
template <typename T>
struct Answer
{
    std::optional<T> value;
    Completion done;
};

// The parameters are taken by value so that they live in the coroutine's frame; the posted lambda
// that passed them is gone once the work suspends.
template <typename T>
QCoro::Task<> runThere(std::function<std::shared_ptr<RemoteStore>()> open,
                       std::function<QCoro::Task<T>(RemoteStore&)> work, std::shared_ptr<Answer<T>> answer,
                       QPointer<QObject> replyTo)
{
    std::exception_ptr failure;
    try {
        const std::shared_ptr<RemoteStore> store = open();
        answer->value.emplace(co_await work(*store));
    } catch (...) {
        // Catches a failing open() as well as failing work, so that the waiting caller hears of
        // either.
        failure = std::current_exception();
    }
    if (!replyTo)
        co_return;
    QMetaObject::invokeMethod(
        replyTo.data(), [answer, failure] { failure ? answer->done.fail(failure) : answer->done.finish(); },
        Qt::QueuedConnection);
}

}

StoreBridge::StoreBridge(QObject* storeHome, std::function<std::shared_ptr<RemoteStore>()> open)
    : m_storeHome(storeHome), m_open(std::move(open))
{
}

StoreBridge::~StoreBridge()
{
    if (m_storeListener) {
        // Captures copies and not the bridge, which is gone when this runs. Being queued after the
        // registration, it finds the id already written; a 0 means the store gave none.
        QMetaObject::invokeMethod(m_storeHome, [open = m_open, listener = m_storeListener] {
            if (*listener)
                open()->removeChangeListener(*listener);
        }, Qt::QueuedConnection);
    }
}

template <typename T>
QCoro::Task<T> StoreBridge::across(std::function<QCoro::Task<T>(RemoteStore&)> work)
{
    const auto answer = std::make_shared<Answer<T>>();
    QPointer<QObject> replyTo(&m_home);
    QMetaObject::invokeMethod(m_storeHome, [open = m_open, work = std::move(work), answer, replyTo] {
        runThere<T>(open, work, answer, replyTo);
    }, Qt::QueuedConnection);
    co_await answer->done.wait();
    // value is empty after a failure, so this line relies on wait() throwing in that case.
    T value = std::move(*answer->value);
    co_return value;
}

QCoro::Task<std::optional<StoredDocument>> StoreBridge::getDocument(QString path)
{
    // The lambda runs later on another thread, so it captures its arguments by value, as do the
    // calls below.
    return across<std::optional<StoredDocument>>([path](RemoteStore& store) { return store.getDocument(path); });
}

QCoro::Task<QList<std::optional<StoredDocument>>> StoreBridge::getDocuments(QStringList paths)
{
    return across<QList<std::optional<StoredDocument>>>(
        [paths](RemoteStore& store) { return store.getDocuments(paths); });
}

QCoro::Task<QList<StoredDocument>> StoreBridge::runQuery(QuerySpec spec)
{
    return across<QList<StoredDocument>>([spec](RemoteStore& store) { return store.runQuery(spec); });
}

QCoro::Task<qint64> StoreBridge::count(QuerySpec spec)
{
    return across<qint64>([spec](RemoteStore& store) { return store.count(spec); });
}

QCoro::Task<CommitResult> StoreBridge::commit(CommitRequest request)
{
    return across<CommitResult>([request](RemoteStore& store) { return store.commit(request); });
}

QCoro::Task<StoreChangesSince> StoreBridge::changesSince(ListenTarget target, qint64 after)
{
    return across<StoreChangesSince>(
        [target, after](RemoteStore& store) { return store.changesSince(target, after); });
}

quint64 StoreBridge::addChangeListener(ChangeListener listener)
{
    const quint64 id = m_listeners.add(std::move(listener));
    if (!m_storeListener) {
        // Set before the registration is posted, so that a second listener added meanwhile does
        // not register again.
        m_storeListener = std::make_shared<quint64>(0);
        QPointer<QObject> replyTo(&m_home);
        QMetaObject::invokeMethod(m_storeHome, [this, open = m_open, listener = m_storeListener, replyTo] {
            try {
                *listener = open()->addChangeListener([this, replyTo](const QList<StoreChange>& changes) {
                    if (replyTo)
                        QMetaObject::invokeMethod(replyTo.data(), [this, changes] { m_listeners.notify(changes); },
                                                  Qt::QueuedConnection);
                });
            } catch (const std::exception&) {
                // No store: nothing will change, so nothing is told.
            }
        }, Qt::QueuedConnection);
    }
    return id;
}

void StoreBridge::removeChangeListener(quint64 id)
{
    // The store's own listener stays, even with none left here, until the bridge is destroyed.
    m_listeners.remove(id);
}
