#include "core/utils/clock.h"

#include <QObject>
#include <QTimer>

namespace {

// The pending call is bound to a context object: destroying the alarm destroys the context,
// which drops the call; Qt copes with the context going away inside the call itself.
class SystemAlarm final : public ClockAlarm
{
public:
    SystemAlarm(std::chrono::milliseconds delay, std::function<void()> callback)
    {
        QTimer::singleShot(std::max(delay, std::chrono::milliseconds(0)), Qt::PreciseTimer,
                           &m_context, std::move(callback));
    }

private:
    QObject m_context;
};

class SystemClock final : public Clock
{
public:
    Timestamp now() const override
    {
        using namespace std::chrono;
        return Timestamp::fromMicroseconds(
            duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    }

    std::unique_ptr<ClockAlarm> callAfter(std::chrono::milliseconds delay,
                                          std::function<void()> callback) override
    {
        return std::make_unique<SystemAlarm>(delay, std::move(callback));
    }
};

}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
