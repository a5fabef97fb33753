#include "core/data/demo/local_demo_transaction.h"

#include "core/data/demo/local_demo_database.h"

void LocalDemoTransaction::check(const DocumentReference& reference) const
{
    if (m_finished)
        throw DatabaseError::state(QStringLiteral("This local transaction has finished."));
    if (reference.engine() != m_database)
        throw LocalDemoDatabase::mixedReferences();
}

QCoro::Task<DocumentSnapshot> LocalDemoTransaction::get(DocumentReference reference)
{
    check(reference);
    if (!m_operations.isEmpty())
        throw DatabaseError::state(QStringLiteral("Read all records before writing in a transaction."));
    co_return m_database->readDocument(reference);
}

void LocalDemoTransaction::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    check(reference);
    m_operations.append(WriteOperation::set(reference.path(), data, options));
}

void LocalDemoTransaction::update(const DocumentReference& reference, const QVariantMap& data)
{
    check(reference);
    m_operations.append(WriteOperation::update(reference.path(), data));
}

void LocalDemoTransaction::remove(const DocumentReference& reference)
{
    check(reference);
    m_operations.append(WriteOperation::remove(reference.path()));
}
