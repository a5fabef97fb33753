#pragma once
#include "store/remote_store.h"
#include "store/rules/store_rules.h"

#include <QHash>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

// The store of record as a client reaches it: every read, query, count, commit and listen is
// judged by the rules for the caller, with the caller's store facts read from the store itself
// at that moment. A refusal is StoreRules::denied() and changes nothing. Lives on the thread
// the store answers on.
class RuledStore
{
public:
    struct ListenHandlers
    {
        // The changes of the target the caller may read, in the store's order.
        std::function<void(const QList<StoreChange>&)> changes;
        // The listen ended without being stopped: the caller's access was taken away.
        std::function<void(const DatabaseError&)> ended;
        // The catch-up has been handed on: the caller is current as of that sequence number.
        std::function<void(qint64 sequence)> current = {};
    };

    RuledStore(RemoteStore& store, StoreRules rules);
    ~RuledStore();

    const StoreRules& rules() const { return *m_rules; }

    QCoro::Task<std::optional<StoredDocument>> getDocument(StoreCaller caller, QString path);
    QCoro::Task<QList<StoredDocument>> runQuery(StoreCaller caller, QuerySpec spec);
    QCoro::Task<qint64> count(StoreCaller caller, QuerySpec spec);
    // Judged in the step that applies it, on the store as it is then.
    QCoro::Task<CommitResult> commit(StoreCaller caller, CommitRequest request);
    // What changed in a target the caller may follow since a resume point.
    QCoro::Task<StoreChangesSince> changesSince(StoreCaller caller, ListenTarget target, qint64 after);

    // Starts following the target once the caller may read it (else throws the refusal);
    // changes committed from the moment of the call on reach `handlers`. With a resume point,
    // what changed after it (after 0: the target as it is) comes first, then `current`; a
    // stale resume point fails the listen (State). Its access is judged again whenever the
    // caller's member record or the store document changes.
    QCoro::Task<quint64> listen(StoreCaller caller, ListenTarget target, std::optional<qint64> resumeAfter,
                                ListenHandlers handlers);
    void stopListening(quint64 id);

private:
    struct Listen;

    QCoro::Task<StoreRules::StoreFacts> factsFor(StoreCaller caller, QString path);
    // Whether the caller may read the target now, and how its changes are judged.
    QCoro::Task<StoreRules::Verdict> mayFollow(StoreCaller caller, ListenTarget target);
    QCoro::Task<bool> mayRead(StoreCaller caller, QString path, std::optional<QVariantMap> data);
    // The changes of a listen judged document by document: those the caller may read.
    QCoro::Task<QList<StoreChange>> readableOf(StoreCaller caller, QList<StoreChange> changes);
    QCoro::Task<> judgeDocuments(StoreCaller caller, StoreOperation operation, QString path,
                                 QList<StoredDocument> documents);
    void keep(const std::shared_ptr<Listen>& listen);
    void forget(const Listen& listen);
    void onChanges(const QList<StoreChange>& changes);
    QCoro::Task<> drain(std::shared_ptr<Listen> listen);

    RemoteStore& m_store;
    // Shared with the commits it judges on the store's thread.
    std::shared_ptr<const StoreRules> m_rules;
    quint64 m_storeListener = 0;
    quint64 m_nextListen = 0;
    std::map<quint64, std::shared_ptr<Listen>> m_listens;
    // What each path concerns, so that a commit asks only those listens: the document listens
    // whose target it is, and the listens whose access the document decides (a store's or a
    // member record). Every query listen is asked of every change.
    QMultiHash<QString, quint64> m_byTarget;
    QMultiHash<QString, quint64> m_byAccess;
    std::set<quint64> m_queries;
    // Dropped first in the destructor: coroutines still suspended find it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
