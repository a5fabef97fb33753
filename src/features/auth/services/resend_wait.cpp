/*
 * Counts down from the last recorded send using the injected clock, with a one-second timer that
 * only announces changes and stops itself at zero.
 */
#include "features/auth/services/resend_wait.h"

ResendWait::ResendWait(Clock& clock, std::chrono::seconds interval, QObject* parent)
    : QObject(parent), m_clock(clock), m_interval(interval), m_tick(clock, std::chrono::seconds(1))
{
    connect(&m_tick, &ClockTimer::timeout, this, [this] {
        if (secondsLeft() == 0)
            m_tick.stop();
        emit changed();
    });
}

int ResendWait::secondsLeft() const
{
    if (!m_sentAtMs)
        return 0;
    const qint64 left = *m_sentAtMs + qint64(std::chrono::milliseconds(m_interval).count()) - m_clock.nowMilliseconds();
    // Rounds up, so 1 ms left still reads 1 and 0 appears only when the interval is over.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void ResendWait::sent()
{
    m_sentAtMs = m_clock.nowMilliseconds();
    m_tick.start();
    emit changed();
}

void ResendWait::cancel()
{
    m_sentAtMs.reset();
    m_tick.stop();
    emit changed();
}
