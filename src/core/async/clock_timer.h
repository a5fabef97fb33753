#pragma once
#include "core/utils/clock.h"

#include <QObject>
#include <chrono>
#include <memory>

// A QTimer on the injectable clock: periodic by default, or single-shot for "n seconds after
// the last change" (start() again to push it back). Under the fake clock it fires as time is
// advanced; a periodic timer that falls behind fires once per interval passed.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Periodic, SingleShot };

    ClockTimer(Clock& clock, std::chrono::milliseconds interval, Mode mode = Mode::Periodic,
               QObject* parent = nullptr);
    ~ClockTimer() override;

    std::chrono::milliseconds interval() const { return m_interval; }
    void setInterval(std::chrono::milliseconds interval);
    bool isActive() const { return bool(m_alarm); }

    // (Re)starts counting from now; a running count is dropped.
    void start();
    void stop();

signals:
    void timeout();

private:
    void schedule();

    Clock& m_clock;
    std::chrono::milliseconds m_interval;
    Mode m_mode;
    std::unique_ptr<ClockAlarm> m_alarm;
};
