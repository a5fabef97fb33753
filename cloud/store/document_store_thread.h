#pragma once
#include "store/remote_store.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class Clock;
class CloudDocumentStore;

// The embedded store of record on a thread of its own, with its own SQLite connection, so that
// its work overlaps the client's instead of holding up the thread the client runs on. Calls run
// there one at a time, in the order they were made; each answer comes back on the event loop of
// the thread that made this object (a commit's changes reach the listeners just before the
// commit's own answer), and every call is made from that thread.
class DocumentStoreThread final : public RemoteStore
{
public:
    // Opens the store file at once; throws DatabaseError as the store does.
    DocumentStoreThread(const QString& filePath, const Clock& clock);
    // Lets the call that is running finish; calls not started yet are dropped unanswered (a
    // queued write is sent again by its client, under the same id).
    ~DocumentStoreThread() override;

    QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) override;
    QCoro::Task<QList<std::optional<StoredDocument>>> getDocuments(QStringList paths) override;
    QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) override;
    QCoro::Task<qint64> count(QuerySpec spec) override;
    QCoro::Task<CommitResult> commit(CommitRequest request) override;
    QCoro::Task<StoreChangesSince> changesSince(ListenTarget target, qint64 after) override;

    quint64 addChangeListener(ChangeListener listener) override;
    void removeChangeListener(quint64 id) override;

private:
    template <typename T>
    QCoro::Task<T> call(std::function<T(CloudDocumentStore&, QList<StoreChange>&)> work);

    std::unique_ptr<CloudDocumentStore> m_store;
    QThread m_thread;
    std::unique_ptr<QObject> m_worker;   // lives on m_thread
    QObject m_home;                      // lives on the calling thread; answers arrive through it
    std::atomic<bool> m_closing = false;
    StoreChangeListeners m_listeners;
};
