/*
 * Queues a running transaction's writes in call order, without touching the database. Setting,
 * updating and removing each pass the same check before they append, so a refused call leaves the
 * list as it was.
 */
#include "core/data/db/collecting_transaction.h"

void CollectingTransaction::check(const DocumentReference& reference) const
{
    if (m_finished)
        throw DatabaseError::state(m_finishedMessage);
    if (reference.engine() != m_engine)
        throw m_mixedReferences;
}

void CollectingTransaction::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    check(reference);
    m_operations.append(WriteOperation::set(reference.path(), data, options));
}

void CollectingTransaction::update(const DocumentReference& reference, const QVariantMap& data)
{
    check(reference);
    m_operations.append(WriteOperation::update(reference.path(), data));
}

void CollectingTransaction::remove(const DocumentReference& reference)
{
    check(reference);
    m_operations.append(WriteOperation::remove(reference.path()));
}
