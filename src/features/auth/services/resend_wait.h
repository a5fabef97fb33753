#pragma once
#include "core/async/clock_timer.h"

#include <QObject>
#include <chrono>
#include <optional>

class Clock;

// The wait between two sends of a link or a code: none before the first, then the interval
// from the last send. It tells its page once a second while it counts down.
class ResendWait : public QObject
{
    Q_OBJECT
public:
    ResendWait(Clock& clock, std::chrono::seconds interval, QObject* parent = nullptr);

    // Whole seconds until the next send may go; 0 when it may.
    int secondsLeft() const;
    void sent();
    // A send that did not go out holds back nothing.
    void cancel();

signals:
    void changed();

private:
    Clock& m_clock;
    std::chrono::seconds m_interval;
    ClockTimer m_tick;
    std::optional<qint64> m_sentAtMs;
};
