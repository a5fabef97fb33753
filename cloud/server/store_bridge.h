#pragma once
#include "store/remote_store.h"

#include <QObject>
#include <functional>
#include <memory>

// The store of record for code on another thread than the one the store answers on (the
// server's handlers): each call is made on the store's thread and its answer, or its failure,
// comes back on the thread that made this bridge; so do change notices.
class StoreBridge final : public RemoteStore
{
public:
    // `storeHome` lives on the store's thread; `open` gives the store there, opening it on
    // first use, and may throw DatabaseError.
    StoreBridge(QObject* storeHome, std::function<std::shared_ptr<RemoteStore>()> open);
    ~StoreBridge() override;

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
    QCoro::Task<T> across(std::function<QCoro::Task<T>(RemoteStore&)> work);

    QObject* m_storeHome;
    std::function<std::shared_ptr<RemoteStore>()> m_open;
    QObject m_home;
    StoreChangeListeners m_listeners;
    // The bridge's one listener on the store, made with the first listener here.
    std::shared_ptr<quint64> m_storeListener;
};
