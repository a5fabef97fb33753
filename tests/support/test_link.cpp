/*
 * Stands between a client and a real store and passes calls on, adding the trouble a test asks
 * for. Calls that return a task go through travel first, which may delay or fail them; change
 * reports come back through forward, which may drop them. Following and unfollowing go straight to
 * the store, even while the link is cut.
 */
#include "support/test_link.h"

#include "core/data/db/database_error.h"

namespace {
DatabaseError linkDown()
{
    return {DatabaseError::Kind::Unavailable, QStringLiteral("The link to the store of record is down.")};
}
}  // namespace

TestLink::TestLink(std::shared_ptr<RemoteStore> store, Clock& clock)
    : m_store(std::move(store)), m_clock(clock), m_held([] { return std::make_exception_ptr(linkDown()); })
{
    m_storeListener = m_store->addChangeListener([this](const QList<StoreChange>& changes) { forward(changes); });
}

TestLink::~TestLink()
{
    m_store->removeChangeListener(m_storeListener);
}

QCoro::Task<> TestLink::travel()
{
    // The cut is checked after the wait, so a link cut meanwhile fails the call and one restored
    // in time lets it through.
    if (m_delay.count() > 0)
        co_await m_held.slow(m_clock, m_delay);
    if (m_cut)
        throw linkDown();
}

QCoro::Task<std::optional<StoredDocument>> TestLink::getDocument(QString path)
{
    co_await travel();
    std::optional<StoredDocument> document = co_await m_store->getDocument(path);
    co_return document;
}

QCoro::Task<QList<StoredDocument>> TestLink::runQuery(QuerySpec spec)
{
    co_await travel();
    QList<StoredDocument> documents = co_await m_store->runQuery(spec);
    if (m_holdingAnswers) {
        ++m_heldAnswers;
        // Keeps the completion this answer began waiting on, as releaseQueryAnswers replaces the
        // member.
        const Completion released = m_answersReleased;
        co_await released.wait();
        --m_heldAnswers;
    }
    co_return documents;
}

void TestLink::releaseQueryAnswers()
{
    m_holdingAnswers = false;
    // The fresh completion is in place before the old one finishes, so a later hold does not wait
    // on a finished one.
    std::exchange(m_answersReleased, Completion()).finish();
}

QCoro::Task<qint64> TestLink::count(QuerySpec spec)
{
    co_await travel();
    co_return co_await m_store->count(spec);
}

QCoro::Task<CommitResult> TestLink::commit(CommitRequest request)
{
    // Adds to the general delay: 200 ms here and 100 ms there make 300 ms.
    if (m_commitDelay.count() > 0)
        co_await m_held.slow(m_clock, m_commitDelay);
    co_await travel();
    ++m_commitsDelivered;
    const bool lose = m_acknowledgementsToDrop > 0;
    if (lose)
        --m_acknowledgementsToDrop;
    // Silences forward during the commit; otherwise the change report would reveal a write whose
    // answer is lost.
    m_losingAnswer = lose;
    std::exception_ptr failure;
    CommitResult result;
    try {
        result = co_await m_store->commit(std::move(request));
    } catch (...) {
        // Kept until the flag is reset. A lost answer hides the store's own error too.
        failure = std::current_exception();
    }
    m_losingAnswer = false;
    if (lose)
        throw linkDown();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<StoreChangesSince> TestLink::changesSince(ListenTarget target, qint64 after)
{
    co_await travel();
    StoreChangesSince changes = co_await m_store->changesSince(std::move(target), after);
    co_return changes;
}

quint64 TestLink::addChangeListener(ChangeListener listener)
{
    return m_listeners.add(std::move(listener));
}

void TestLink::removeChangeListener(quint64 id)
{
    m_listeners.remove(id);
}

void TestLink::forward(const QList<StoreChange>& changes)
{
    // Dropped reports are not queued, so restore does not deliver them later.
    if (!m_cut && !m_losingAnswer)
        m_listeners.notify(changes);
}

quint64 TestLink::follow(const ListenTarget& target, FollowEnded ended)
{
    return m_store->follow(target, std::move(ended));
}

void TestLink::unfollow(quint64 id)
{
    m_store->unfollow(id);
}
