#include "cloud_transaction.h"

#include "cloud_database.h"

void CloudTransaction::check(const DocumentReference& reference) const
{
    if (m_finished)
        throw DatabaseError::state(QStringLiteral("This transaction has already finished."));
    m_database->checkOwn(reference);
}

QCoro::Task<DocumentSnapshot> CloudTransaction::get(DocumentReference reference)
{
    check(reference);
    if (!m_operations.isEmpty())
        throw DatabaseError::state(QStringLiteral("Every read of a transaction must come before its writes."));
    const std::optional<StoredDocument> document = co_await m_database->readForTransaction(reference.path());
    m_preconditions.append({reference.path(), document ? document->version : 0});
    co_return DocumentSnapshot(reference, document ? std::optional<QVariantMap>(document->data) : std::nullopt);
}

void CloudTransaction::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    check(reference);
    m_operations.append(WriteOperation::set(reference.path(), data, options));
}

void CloudTransaction::update(const DocumentReference& reference, const QVariantMap& data)
{
    check(reference);
    m_operations.append(WriteOperation::update(reference.path(), data));
}

void CloudTransaction::remove(const DocumentReference& reference)
{
    check(reference);
    m_operations.append(WriteOperation::remove(reference.path()));
}
