/*
 * Collects writes in order and passes them to the commit function once; each write is checked
 * before it is added.
 */
#include "core/data/db/collecting_batch.h"

void CollectingBatch::check(const DocumentReference* reference) const
{
    if (m_committed)
        throw DatabaseError::state(m_committedMessage);
    // commit passes null, as it has no document to compare.
    if (reference && reference->engine() != m_engine)
        throw m_mixedReferences;
}

void CollectingBatch::add(WriteOperation operation)
{
    // Runs before the move, since it may change the operation that is stored.
    if (m_take)
        m_take(operation);
    m_operations.push_back(std::move(operation));
}

void CollectingBatch::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    check(&reference);
    add(WriteOperation::set(reference.path(), data, options));
}

void CollectingBatch::update(const DocumentReference& reference, const QVariantMap& data)
{
    check(&reference);
    add(WriteOperation::update(reference.path(), data));
}

void CollectingBatch::remove(const DocumentReference& reference)
{
    check(&reference);
    add(WriteOperation::remove(reference.path()));
}

// Not a coroutine, so a second commit throws at the call, not when the task is awaited. The flag
// is set before the hand-over, so a failed commit closes the batch too.
QCoro::Task<> CollectingBatch::commit()
{
    check(nullptr);
    m_committed = true;
    // Handed over, not copied: a committed batch takes no more operations.
    QList<WriteOperation> operations;
    operations.reserve(qsizetype(m_operations.size()));
    for (WriteOperation& operation : m_operations)
        operations.append(std::move(operation));
    m_operations = {};
    return m_commit(std::move(operations));
}
