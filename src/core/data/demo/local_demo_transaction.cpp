#include "core/data/demo/local_demo_transaction.h"

#include "core/data/demo/local_demo_database.h"

LocalDemoTransaction::LocalDemoTransaction(std::shared_ptr<LocalDemoDatabase> database)
    : CollectingTransaction(database, QStringLiteral("This local transaction has finished."),
                            LocalDemoDatabase::mixedReferences()),
      m_database(std::move(database))
{
}

QCoro::Task<DocumentSnapshot> LocalDemoTransaction::get(DocumentReference reference)
{
    check(reference);
    if (!operations().isEmpty())
        throw DatabaseError::state(QStringLiteral("Read all records before writing in a transaction."));
    co_return m_database->readDocument(reference);
}
