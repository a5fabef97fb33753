/*
 * Awaits the transaction inside the try block, so a failure during the run lands here; only
 * Unavailable becomes false, the rest is rethrown unchanged.
 */
#include "core/data/db/store_of_record_transaction.h"

#include "core/data/db/database_error.h"

QCoro::Task<bool> transactOnStoreOfRecord(Database database, std::function<QCoro::Task<>(Transaction&)> step)
{
    try {
        co_await database.runTransaction(std::move(step));
    } catch (const DatabaseError& error) {
        if (error.kind() != DatabaseError::Kind::Unavailable)
            throw;
        co_return false;
    }
    co_return true;
}
