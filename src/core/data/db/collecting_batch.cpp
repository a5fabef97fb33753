#include "core/data/db/collecting_batch.h"

void CollectingBatch::check(const DocumentReference* reference) const
{
    if (m_committed)
        throw DatabaseError::state(m_committedMessage);
    if (reference && reference->engine() != m_engine)
        throw m_mixedReferences;
}

void CollectingBatch::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    check(&reference);
    m_operations.append(WriteOperation::set(reference.path(), data, options));
}

void CollectingBatch::update(const DocumentReference& reference, const QVariantMap& data)
{
    check(&reference);
    m_operations.append(WriteOperation::update(reference.path(), data));
}

void CollectingBatch::remove(const DocumentReference& reference)
{
    check(&reference);
    m_operations.append(WriteOperation::remove(reference.path()));
}

QCoro::Task<> CollectingBatch::commit()
{
    check(nullptr);
    m_committed = true;
    return m_commit(m_operations);
}
