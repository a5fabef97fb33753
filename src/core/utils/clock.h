#pragma once
#include "core/data/db/timestamp.h"

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

// A call scheduled on a clock. Destroying it before it fires cancels the call; destroying it
// from inside the call is fine.
class ClockAlarm
{
public:
    virtual ~ClockAlarm() = default;
};

// The time as the logic sees it, and the one source of its timers. The app runs on the system
// clock; tests put a fake in its place and move time on without sleeping, which fires the
// delays and timers of core/async in order.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;

    // Calls `callback` on the event loop once `delay` has passed on this clock (a zero or
    // negative delay still waits for the loop). Never calls it from inside callAfter.
    [[nodiscard]] virtual std::unique_ptr<ClockAlarm> callAfter(std::chrono::milliseconds delay,
                                                                std::function<void()> callback) = 0;

    QDateTime nowDateTime() const { return now().toDateTime(); }
    qint64 nowMilliseconds() const { return now().millisecondsSinceEpoch(); }

    // The clock the running program uses.
    static Clock& system();
};
