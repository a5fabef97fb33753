/*
 * Collects set, update and remove operations in call order and hands them to the database as a
 * single queued write on commit, after which the batch refuses further use.
 */
#include "cloud_batch.h"

#include "cloud_database.h"

void CloudBatch::check(const DocumentReference* reference) const
{
    if (m_committed)
        throw DatabaseError::state(QStringLiteral("This batch has already been committed."));
    if (reference)
        m_database->checkOwn(*reference);
}

void CloudBatch::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    check(&reference);
    m_operations.append(WriteOperation::set(reference.path(), data, options));
}

void CloudBatch::update(const DocumentReference& reference, const QVariantMap& data)
{
    check(&reference);
    m_operations.append(WriteOperation::update(reference.path(), data));
}

void CloudBatch::remove(const DocumentReference& reference)
{
    check(&reference);
    m_operations.append(WriteOperation::remove(reference.path()));
}

QCoro::Task<> CloudBatch::commit()
{
    // Not a coroutine, so a second commit throws here at the call, not through the returned task.
    check(nullptr);
    m_committed = true;
    return m_database->enqueue(m_operations);
}
