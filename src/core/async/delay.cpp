#include "core/async/delay.h"

QCoro::Task<> delay(std::chrono::milliseconds duration, Clock& clock)
{
    co_await ClockDelay(clock, duration);
}
