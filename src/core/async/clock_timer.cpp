#include "core/async/clock_timer.h"

#include <QPointer>

ClockTimer::ClockTimer(Clock& clock, std::chrono::milliseconds interval, Mode mode, QObject* parent)
    : QObject(parent), m_clock(clock), m_interval(interval), m_mode(mode)
{
}

ClockTimer::~ClockTimer() = default;

void ClockTimer::setInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    if (isActive())
        start();
}

void ClockTimer::start()
{
    schedule();
}

void ClockTimer::stop()
{
    m_alarm.reset();
}

void ClockTimer::schedule()
{
    m_alarm = m_clock.callAfter(m_interval, [this] {
        // The next period is booked before the slots run, so a slot may stop or restart it.
        if (m_mode == Mode::Periodic)
            schedule();
        else
            m_alarm.reset();
        emit timeout();
    });
}
