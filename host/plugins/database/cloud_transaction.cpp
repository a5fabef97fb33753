/*
 * Reads pass through to the database and each leaves a version precondition, while the base class
 * collects the writes.
 */
#include "cloud_transaction.h"

#include "cloud_database.h"

// The base is initialised before m_database, so it copies the pointer before the move empties it.
CloudTransaction::CloudTransaction(std::shared_ptr<CloudDatabase> database)
    : CollectingTransaction(database, QStringLiteral("This transaction has already finished."),
                            CloudDatabase::otherDatabase()),
      m_database(std::move(database))
{
}

QCoro::Task<DocumentSnapshot> CloudTransaction::get(DocumentReference reference)
{
    check(reference);
    if (!operations().isEmpty())
        throw DatabaseError::state(QStringLiteral("Every read of a transaction must come before its writes."));
    const std::optional<StoredDocument> document = co_await m_database->readForTransaction(reference.path());
    // A missing document is recorded with version 0.
    m_preconditions.append({reference.path(), document ? document->version : 0});
    co_return DocumentSnapshot(reference, document ? std::optional<QVariantMap>(document->data) : std::nullopt);
}
