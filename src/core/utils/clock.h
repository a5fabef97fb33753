#pragma once
#include "core/data/db/timestamp.h"

#include <QDateTime>

// The time as the logic sees it. The app runs on the system clock; tests put a fake in its
// place and move time on without sleeping (timers and delays live on the same clock in
// core/async).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;

    QDateTime nowDateTime() const { return now().toDateTime(); }
    qint64 nowMilliseconds() const { return now().millisecondsSinceEpoch(); }

    // The clock the running program uses.
    static Clock& system();
};
