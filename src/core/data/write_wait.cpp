#include "core/data/write_wait.h"

#include "core/async/shared_task.h"
#include "core/data/db/write_batch.h"
#include "core/utils/error_text.h"

#include <QDebug>

namespace {

// Left running on its own once the caller has moved on.
QCoro::Task<> followLate(SharedTask<void> write, std::function<void(const QString&)> onLateFailure)
{
    try {
        co_await write.result();
    } catch (...) {
        const QString error = errorText(std::current_exception());
        qDebug().noquote() << "❌ Queued write refused: " + error;
        if (onLateFailure)
            onLateFailure(error);
    }
}

}

QCoro::Task<> awaitWrite(QCoro::Task<> write, WriteWait wait)
{
    SharedTask<void> running(std::move(write));
    if (wait.offline) {
        followLate(running, std::move(wait.onLateFailure));
        co_return;
    }
    try {
        co_await running.result(wait.limit, *wait.clock);
    } catch (const TimeoutError&) {
        qDebug().noquote() << wait.timeoutLine;
        followLate(running, std::move(wait.onLateFailure));
    }
}

QCoro::Task<> commitBatch(WriteBatch batch)
{
    co_await batch.commit();
}
