#pragma once
#include "core/data/db/database_engine.h"
#include "core/data/db/transaction.h"

#include <QCoro/QCoroTask>
#include <memory>

// A transaction's handler with what it needs while it runs, which may outlast the wait for it.
struct HandlerRun
{
    DatabaseEngine::TransactionHandler handler;
    Transaction transaction;
};

QCoro::Task<> runHandler(std::shared_ptr<HandlerRun> run);
