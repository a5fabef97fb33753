/*
 * Awaits a spooler job under a time limit and cancels it through its handle when the limit passes.
 */
#include "core/services/printing/limited_print_job.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"

QCoro::Task<SystemPrintResult> limitedPrintJob(QCoro::Task<SystemPrintResult> job,
                                               PrintJobHandle control,
                                               std::chrono::milliseconds limit, Clock& clock)
{
    try {
        co_return co_await withTimeout(std::move(job), limit, clock);
    } catch (const TimeoutError&) {
        control->cancel();
        // The caller still gets the timeout; other errors pass through without a cancel.
        throw;
    }
}
