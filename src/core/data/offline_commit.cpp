/*
 * Bounds how long a write is awaited, catching only TimeoutError so that real write failures still
 * reach the caller.
 */
#include "core/data/offline_commit.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"

#include <QDebug>

QCoro::Task<> commitWithOfflineFallback(QCoro::Task<> write, Clock& clock, QString timeoutLine)
{
    try {
        co_await withTimeout(std::move(write), offlineWriteWait, clock);
    } catch (const TimeoutError&) {
        qDebug().noquote() << timeoutLine;
    }
}
