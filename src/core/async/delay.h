#pragma once
#include "core/utils/clock.h"

#include <QCoroTask>
#include <chrono>
#include <coroutine>
#include <memory>

// Suspends the awaiting coroutine until `duration` has passed on `clock`. If the coroutine's
// frame is destroyed while it waits, the pending wake-up goes with it.
class ClockDelay
{
public:
    ClockDelay(Clock& clock, std::chrono::milliseconds duration)
        : m_clock(clock), m_duration(duration) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_alarm = m_clock.callAfter(m_duration, [waiting] { waiting.resume(); });
    }
    void await_resume() noexcept { m_alarm.reset(); }

private:
    Clock& m_clock;
    std::chrono::milliseconds m_duration;
    std::unique_ptr<ClockAlarm> m_alarm;
};

// co_await delay(std::chrono::seconds(1)); waits on the event loop, never blocks it.
QCoro::Task<> delay(std::chrono::milliseconds duration, Clock& clock = Clock::system());
