/*
 * Awaits the handler while the shared pointer keeps its run alive.
 */
#include "core/data/db/transaction_run.h"

QCoro::Task<> runHandler(std::shared_ptr<HandlerRun> run)
{
    co_await run->handler(run->transaction);
}
