/*
 * Keeps scheduled calls in an ordered map and runs them from the front as time is moved by hand.
 * callAfter files a call under its due time and a running number, and hands back an alarm whose
 * destruction takes the entry out again.
 */
#include "support/fake_clock.h"

// Holds the queue weakly, so an alarm may outlive its clock. Erasing a key whose call has already
// fired does nothing.
class FakeClock::Alarm final : public ClockAlarm
{
public:
    Alarm(std::weak_ptr<Queue> queue, Key key) : m_queue(std::move(queue)), m_key(key) {}
    ~Alarm() override
    {
        if (auto queue = m_queue.lock())
            queue->erase(m_key);
    }

private:
    std::weak_ptr<Queue> m_queue;
    Key m_key;
};

FakeClock::FakeClock(Timestamp start) : m_now(start) {}

FakeClock::~FakeClock() = default;

std::unique_ptr<ClockAlarm> FakeClock::callAfter(std::chrono::milliseconds delay,
                                                 std::function<void()> callback)
{
    // A negative delay counts as zero, so the call is due at once but still waits for the next
    // advance.
    const qint64 due = m_now.microsecondsSinceEpoch()
                       + std::chrono::microseconds(std::max(delay, std::chrono::milliseconds(0))).count();
    const Key key{due, m_nextOrder++};
    m_queue->emplace(key, std::move(callback));
    return std::make_unique<Alarm>(m_queue, key);
}

void FakeClock::advance(std::chrono::microseconds step)
{
    const qint64 end = m_now.microsecondsSinceEpoch() + step.count();
    // Keep the queue alive even if a call destroys the clock's owner's state around it.
    const std::shared_ptr<Queue> queue = m_queue;
    while (!queue->empty() && queue->begin()->first.first <= end) {
        auto first = queue->begin();
        // After set() has jumped ahead, a call can be overdue: due at 5 with the clock at 8, it
        // runs at 8, not back at 5.
        m_now = Timestamp::fromMicroseconds(std::max(first->first.first, m_now.microsecondsSinceEpoch()));
        std::function<void()> call = std::move(first->second);
        // Taken out before it runs, because the call may schedule others or destroy its own alarm.
        queue->erase(first);
        call();
    }
    // A call may itself have moved the clock past `end`; time is not pulled back then.
    if (end > m_now.microsecondsSinceEpoch())
        m_now = Timestamp::fromMicroseconds(end);
}
