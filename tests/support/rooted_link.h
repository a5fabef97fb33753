#pragma once
#include "store/remote_store.h"

#include <memory>

// A link that puts every path its client uses under one root on the store (an owner's tree)
// and takes the root off again in what comes back, errors included: a client written against
// bare paths then runs against a store whose rules give its caller that tree alone.
class RootedLink final : public RemoteStore
{
public:
    // `root` is a document path: "users/<uid>".
    RootedLink(std::shared_ptr<RemoteStore> store, QString root);
    ~RootedLink() override;

    QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) override;
    QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) override;
    QCoro::Task<qint64> count(QuerySpec spec) override;
    QCoro::Task<CommitResult> commit(CommitRequest request) override;
    QCoro::Task<StoreChangesSince> changesSince(ListenTarget target, qint64 after) override;
    quint64 addChangeListener(ChangeListener listener) override;
    void removeChangeListener(quint64 id) override;
    quint64 follow(const ListenTarget& target, FollowEnded ended) override;
    void unfollow(quint64 id) override;

private:
    QString in(const QString& path) const { return m_prefix + path; }
    QString out(const QString& path) const { return path.mid(m_prefix.size()); }
    QuerySpec in(QuerySpec spec) const;
    ListenTarget in(ListenTarget target) const;
    QList<StoreChange> out(const QList<StoreChange>& changes) const;
    DatabaseError out(const DatabaseError& error) const;
    template <typename T>
    QCoro::Task<T> unrooted(QCoro::Task<T> call) const;

    std::shared_ptr<RemoteStore> m_store;
    QString m_prefix;   // the root and a slash
    quint64 m_storeListener = 0;
    StoreChangeListeners m_listeners;
};
