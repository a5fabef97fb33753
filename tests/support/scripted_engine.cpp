#include "support/scripted_engine.h"

#include "core/async/delay.h"
#include "core/data/db/database_error.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshots.h"

namespace {

// Hands the batch's writes to the inner engine under its own references.
class ForwardingBatch final : public WriteBatchBackend
{
public:
    ForwardingBatch(const ScriptedEngine& engine, std::shared_ptr<WriteBatchBackend> inner)
        : m_engine(engine), m_inner(std::move(inner)) {}

    void set(const DocumentReference& reference, const QVariantMap& data, SetOptions options) override
    {
        m_inner->set(inner(reference), data, options);
    }
    void update(const DocumentReference& reference, const QVariantMap& data) override
    {
        m_inner->update(inner(reference), data);
    }
    void remove(const DocumentReference& reference) override { m_inner->remove(inner(reference)); }
    QCoro::Task<> commit() override { return m_inner->commit(); }

private:
    DocumentReference inner(const DocumentReference& reference) const
    {
        return DocumentReference(m_engine.inner(), reference.path());
    }

    const ScriptedEngine& m_engine;
    std::shared_ptr<WriteBatchBackend> m_inner;
};

}

QCoro::Task<DocumentSnapshot> ScriptedEngine::getDocument(DocumentReference reference, Source source)
{
    ++documentReads;
    documentPaths << reference.path();
    const auto keepAlive = shared_from_this();
    if (documentDelay)
        if (const auto wait = documentDelay(reference.path()))
            co_await delay(*wait, m_clock);
    if (failDocument && failDocument(reference.path()))
        throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The service is currently unavailable."));
    const DocumentSnapshot read = co_await ForwardingEngine::getDocument(reference, source);
    co_return DocumentSnapshot(reference, read.data(), read.metadata());
}

QCoro::Task<QuerySnapshot> ScriptedEngine::getQuery(QuerySpec spec, Source source)
{
    if (failQuery && failQuery(spec.path))
        throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The service is currently unavailable."));
    co_return co_await ForwardingEngine::getQuery(std::move(spec), source);
}

std::shared_ptr<WriteBatchBackend> ScriptedEngine::batch()
{
    return std::make_shared<ForwardingBatch>(*this, inner()->batch());
}
