#pragma once
#include <chrono>

// The pauses between tries of something that keeps failing: each twice the last, from `first`
// up to `longest`, and each drawn at random from the upper half of its span, so that devices
// that failed together do not try again together.
class RetryPause
{
public:
    RetryPause(std::chrono::milliseconds first, std::chrono::milliseconds longest)
        : m_first(first), m_longest(longest), m_span(first) {}

    // The pause before the next try; the one after it is longer, up to `longest`.
    std::chrono::milliseconds next();
    // The next pause is the first one again (a try succeeded).
    void reset() { m_span = m_first; }

private:
    std::chrono::milliseconds m_first;
    std::chrono::milliseconds m_longest;
    std::chrono::milliseconds m_span;
};
