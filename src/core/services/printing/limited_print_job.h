#pragma once
#include "core/platform/system_printing.h"
#include "core/utils/clock.h"

#include <chrono>

// Awaits one spooler job, started with `control`, for at most `limit`. Past it the job is
// cancelled, not left to run on, so a print reported as failed does not come out later and
// one Retry gives one receipt. Throws TimeoutError at the limit.
QCoro::Task<SystemPrintResult> limitedPrintJob(QCoro::Task<SystemPrintResult> job,
                                               PrintJobHandle control,
                                               std::chrono::milliseconds limit, Clock& clock);
