#pragma once
#include "core/utils/clock.h"

#include <cstdint>
#include <map>
#include <utility>

// A clock that stands still until the test moves it. advance() fires every call that falls
// due on the way, in order of due time (ties in the order they were scheduled), with now()
// showing each call's own due time; calls scheduled while advancing fire too when they fall
// inside the step.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(Timestamp start = Timestamp::fromMilliseconds(1767225600000)); // 2026-01-01 UTC
    ~FakeClock() override;

    Timestamp now() const override { return m_now; }
    std::unique_ptr<ClockAlarm> callAfter(std::chrono::milliseconds delay,
                                          std::function<void()> callback) override;

    void advance(std::chrono::microseconds step);
    // Fires what is due now (zero delays) without moving time.
    void runDue() { advance(std::chrono::microseconds(0)); }
    void advanceMicroseconds(qint64 micros) { advance(std::chrono::microseconds(micros)); }
    // Moves the clock without firing anything, as when the device clock is changed.
    void set(Timestamp moment) { m_now = moment; }
    void set(const QDateTime& moment) { m_now = Timestamp::fromDateTime(moment); }

    int pendingCalls() const { return int(m_queue->size()); }

private:
    class Alarm;
    using Key = std::pair<qint64, std::uint64_t>; // due time (µs), order of scheduling
    using Queue = std::map<Key, std::function<void()>>;

    Timestamp m_now;
    std::uint64_t m_nextOrder = 0;
    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
};
