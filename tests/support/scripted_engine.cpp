/*
 * Runs a call through the test's hooks before handing it to the inner engine: first the wait, then
 * the scripted failure, then the forwarded call. A hook that is not set changes nothing. Batches
 * take a separate path, through a wrapper that points their references at the inner engine and can
 * delay the commit.
 */
#include "support/scripted_engine.h"

#include "core/data/db/database_error.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshots.h"

namespace {

// Hands the batch's writes to the inner engine under its own references.
class ForwardingBatch final : public WriteBatchBackend
{
public:
    // The delay and the held calls are copied when the batch is made, so a later change of the
    // engine's commitDelay does not reach this batch. The engine itself is only referenced and
    // must outlive the calls that add writes.
    ForwardingBatch(const ScriptedEngine& engine, std::shared_ptr<WriteBatchBackend> inner, Clock& clock,
                    std::optional<std::chrono::milliseconds> commitDelay)
        : m_engine(engine), m_inner(std::move(inner)), m_clock(clock), m_commitDelay(commitDelay), m_held(engine.held) {}

    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override
    {
        m_inner->set(inner(reference), data, options);
    }
    void update(const DocumentReference& reference, const QVariantMap& data) override
    {
        m_inner->update(inner(reference), data);
    }
    void remove(const DocumentReference& reference) override { m_inner->remove(inner(reference)); }
    QCoro::Task<> commit() override
    {
        if (!m_commitDelay)
            return m_inner->commit();
        // The wait is set up at the call, and the coroutine is static with its own share of the
        // inner batch, so this wrapper may be gone before the commit goes through.
        return delayedCommit(m_inner, m_held.slow(m_clock, *m_commitDelay));
    }

private:
    DocumentReference inner(const DocumentReference& reference) const
    {
        // The caller's reference belongs to the outer engine; the inner batch gets the same path
        // bound to its own engine.
        return DocumentReference(m_engine.inner(), reference.path());
    }

    static QCoro::Task<> delayedCommit(std::shared_ptr<WriteBatchBackend> inner, QCoro::Task<> wait)
    {
        co_await wait;
        co_await inner->commit();
    }

    const ScriptedEngine& m_engine;
    std::shared_ptr<WriteBatchBackend> m_inner;
    Clock& m_clock;
    std::optional<std::chrono::milliseconds> m_commitDelay;
    HeldCalls m_held;
};

}

ScriptedEngine::ScriptedEngine(Clock& clock)
    : ForwardingEngine(clock),
      held([] {
          // A held call that the test ends fails with the same kind and text as a scripted
          // failure.
          return std::make_exception_ptr(
              DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The service is currently unavailable.")));
      }),
      m_clock(clock)
{
}

QCoro::Task<DocumentSnapshot> ScriptedEngine::getDocument(DocumentReference reference, Source source)
{
    // Counted before the wait and the failure, so reads that fail or are still held are included.
    ++documentReads;
    documentPaths << reference.path();
    // The members are used again after suspension, so the coroutine holds a share of the engine.
    // This needs an engine owned by a shared_ptr, as create() makes it.
    const auto keepAlive = shared_from_this();
    if (documentDelay)
        if (const auto wait = documentDelay(reference.path()))
            co_await held.slow(m_clock, *wait);
    // Asked after the wait, so a read can be slow and then fail, and a test can change the hook
    // while the read is held.
    if (failDocument && failDocument(reference.path()))
        throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The service is currently unavailable."));
    const DocumentSnapshot read = co_await ForwardingEngine::getDocument(reference, source);
    // The snapshot is rebuilt on the caller's reference, so that its reference is the one that was
    // asked for.
    co_return DocumentSnapshot(reference, read.data(), read.metadata());
}

QCoro::Task<QuerySnapshot> ScriptedEngine::getQuery(QuerySpec spec, Source source)
{
    const auto keepAlive = shared_from_this();
    if (queryDelay)
        if (const auto wait = queryDelay(spec.path))
            co_await held.slow(m_clock, *wait);
    if (failQuery && failQuery(spec.path))
        throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The service is currently unavailable."));
    co_return co_await ForwardingEngine::getQuery(std::move(spec), source);
}

QCoro::Task<qint64> ScriptedEngine::count(QuerySpec spec, Source source)
{
    const auto keepAlive = shared_from_this();
    // Shares failQuery with getQuery(), but queryDelay does not apply to counts.
    if (failQuery && failQuery(spec.path))
        throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The service is currently unavailable."));
    co_return co_await ForwardingEngine::count(std::move(spec), source);
}

std::shared_ptr<WriteBatchBackend> ScriptedEngine::batch()
{
    return std::make_shared<ForwardingBatch>(*this, inner()->batch(), m_clock, commitDelay);
}

QCoro::Task<> ScriptedEngine::write(WriteOperation operation)
{
    const auto keepAlive = shared_from_this();
    if (commitDelay)
        co_await held.slow(m_clock, *commitDelay);
    // A refused write has already waited out commitDelay, and it never reaches the inner engine.
    if (refuseWrite && refuseWrite(operation.path))
        throw DatabaseError(DatabaseError::Kind::PermissionDenied, QStringLiteral("permission-denied: refused"));
    co_await ForwardingEngine::write(std::move(operation));
}
