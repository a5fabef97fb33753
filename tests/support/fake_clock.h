#pragma once
#include "core/utils/clock.h"

// A clock that stands still until a test sets or advances it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(Timestamp start = Timestamp::fromMicroseconds(0)) : m_now(start) {}

    Timestamp now() const override { return m_now; }

    void set(Timestamp moment) { m_now = moment; }
    void set(const QDateTime& moment) { m_now = Timestamp::fromDateTime(moment); }
    void advanceMicroseconds(qint64 micros)
    {
        m_now = Timestamp::fromMicroseconds(m_now.microsecondsSinceEpoch() + micros);
    }

private:
    Timestamp m_now;
};
