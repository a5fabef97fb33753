#pragma once
#include "core/async/shared_task.h"

// Awaits `task` for at most `limit` on `clock`. Past the limit the caller gets TimeoutError;
// the task itself keeps running to its end (a write past its limit still lands).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit,
                           Clock& clock = Clock::system())
{
    return SharedTask<T>(std::move(task)).result(limit, clock);
}
