#pragma once
#include "store/remote_store.h"

#include "core/data/db/collecting_transaction.h"

#include <memory>

class CloudDatabase;

// A transaction of the cloud database: it reads from the store of record, noting each
// document's version, and collects writes; the database commits them with those versions as
// preconditions, so a document changed meanwhile makes the commit fail and the handler run
// again.
class CloudTransaction : public CollectingTransaction
{
public:
    explicit CloudTransaction(std::shared_ptr<CloudDatabase> database);

    QCoro::Task<DocumentSnapshot> get(DocumentReference reference) override;

    const QList<CommitPrecondition>& preconditions() const { return m_preconditions; }

private:
    std::shared_ptr<CloudDatabase> m_database;
    QList<CommitPrecondition> m_preconditions;
};
