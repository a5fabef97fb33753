#include "core/data/demo/local_demo_batch.h"

#include "core/data/demo/local_demo_database.h"

void LocalDemoBatch::check(const DocumentReference* reference) const
{
    if (m_committed)
        throw DatabaseError::state(QStringLiteral("This local batch has already committed."));
    if (reference && reference->engine() != m_database)
        throw LocalDemoDatabase::mixedReferences();
}

void LocalDemoBatch::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    check(&reference);
    m_operations.append(WriteOperation::set(reference.path(), data, options));
}

void LocalDemoBatch::update(const DocumentReference& reference, const QVariantMap& data)
{
    check(&reference);
    m_operations.append(WriteOperation::update(reference.path(), data));
}

void LocalDemoBatch::remove(const DocumentReference& reference)
{
    check(&reference);
    m_operations.append(WriteOperation::remove(reference.path()));
}

QCoro::Task<> LocalDemoBatch::commit()
{
    check(nullptr);
    m_committed = true;
    return m_database->commitQueued(m_operations);
}
