#pragma once
#include "core/data/db/collecting_transaction.h"

#include <memory>

class LocalDemoDatabase;

// A demo transaction inside its turn on the write chain: it reads the store directly and
// collects writes, which the database commits when the handler has finished.
class LocalDemoTransaction : public CollectingTransaction
{
public:
    explicit LocalDemoTransaction(std::shared_ptr<LocalDemoDatabase> database);

    QCoro::Task<DocumentSnapshot> get(DocumentReference reference) override;

private:
    std::shared_ptr<LocalDemoDatabase> m_database;
};
