#pragma once
#include "store/remote_store.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class Clock;
class CloudDocumentStore;

// The embedded store of record on a thread of its own, with its own SQLite connection, so that
// its work overlaps its callers' instead of holding up their threads. Calls run there one at a
// time, in the order they were made. Any thread with an event loop may call: each answer comes
// back on the event loop of the thread that made the call, and a change listener is called on
// the thread that added it (and is removed from that thread); a commit's changes reach the
// committing thread's listeners just before the commit's own answer. So the served store's
// handlers reach it from the server's thread, never through another program thread.
class DocumentStoreThread final : public RemoteStore
{
public:
    // Opens the store file at once; throws DatabaseError as the store does.
    DocumentStoreThread(const QString& filePath, const Clock& clock);
    // Lets the call that is running finish; the calls not answered yet fail as unavailable on
    // their callers' threads, whether or not the store applied them (a queued write is sent
    // again by its client, under the same id). Those of this thread fail before this returns.
    ~DocumentStoreThread() override;

    QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) override;
    QCoro::Task<QList<std::optional<StoredDocument>>> getDocuments(QStringList paths) override;
    QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) override;
    QCoro::Task<qint64> count(QuerySpec spec) override;
    QCoro::Task<CommitResult> commit(CommitRequest request) override;
    QCoro::Task<CommitResult> commitJudged(CommitRequest request, QStringList reads, CommitJudge judge) override;
    QCoro::Task<StoreChangesSince> changesSince(ListenTarget target, qint64 after) override;

    quint64 addChangeListener(ChangeListener listener) override;
    void removeChangeListener(quint64 id) override;

    // Closes the store to the calling thread: the calls it still awaits fail now, as on closing,
    // later ones fail at once, and change notices on their way to it are dropped. For a
    // thread whose callers go while the store stays: called before they go, so that what they
    // await ends while they are there to take it.
    void closeCallsHere();

private:
    class Caller;
    // The calling thread's own, made at its first call.
    Caller& callerHere();
    static DatabaseError closed();
    // On the store's thread: the changes to every caller's listeners, and the answer to the
    // caller that asked, after its listeners.
    void tell(Caller* asking, std::shared_ptr<const QList<StoreChange>> changes, std::function<void()> answer);

    template <typename T>
    QCoro::Task<T> call(std::function<T(CloudDocumentStore&, QList<StoreChange>&)> work);

    std::unique_ptr<CloudDocumentStore> m_store;
    QThread m_thread;
    std::unique_ptr<QObject> m_worker;   // lives on m_thread
    std::atomic<bool> m_closing = false;
    QMutex m_callersLock;
    std::vector<std::unique_ptr<Caller>> m_callers;   // each lives on its own thread
};
