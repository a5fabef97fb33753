#pragma once
#include "store/remote_store.h"

#include "core/async/completion.h"
#include "support/held_calls.h"

#include <chrono>
#include <memory>

class Clock;

// The link between the cloud database client and its store of record, for tests: it can be
// cut and restored, made slow (every call waits on the clock before it reaches the store), and
// made to lose acknowledgements (the store applies the commit, the answer never comes back).
// Changes the store reports reach the client only while the link is up.
class TestLink final : public RemoteStore
{
public:
    TestLink(std::shared_ptr<RemoteStore> store, Clock& clock);
    ~TestLink() override;

    void cut() { m_cut = true; }
    void restore() { m_cut = false; }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    // Commits alone wait this long more before they reach the store: reads stay quick.
    void setCommitDelay(std::chrono::milliseconds delay) { m_commitDelay = delay; }
    // The next `count` commits are applied by the store and then fail as if the link broke.
    void dropAcknowledgements(int count = 1) { m_acknowledgementsToDrop = count; }
    // Query answers, once the store gave them, wait until released: writes may land meanwhile.
    void holdQueryAnswers() { m_holdingAnswers = true; }
    int heldQueryAnswers() const { return m_heldAnswers; }
    void releaseQueryAnswers();

    // Commits that reached the store, applied or not.
    int commitsDelivered() const { return m_commitsDelivered; }
    // The calls still on their way over a slow link; the test ends them before its scope ends.
    HeldCalls& held() { return m_held; }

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
    // Waits the delay; throws as a broken link would when the link is cut.
    QCoro::Task<> travel();
    void forward(const QList<StoreChange>& changes);

    std::shared_ptr<RemoteStore> m_store;
    Clock& m_clock;
    quint64 m_storeListener = 0;
    StoreChangeListeners m_listeners;
    std::chrono::milliseconds m_delay{0};
    std::chrono::milliseconds m_commitDelay{0};
    bool m_cut = false;
    bool m_losingAnswer = false;
    int m_acknowledgementsToDrop = 0;
    int m_commitsDelivered = 0;
    bool m_holdingAnswers = false;
    int m_heldAnswers = 0;
    Completion m_answersReleased;
    HeldCalls m_held;
};
