#pragma once
#include <QString>
#include <chrono>
#include <stdexcept>

// Raised to a caller whose wait passed its limit; the work it waited for goes on.
// The text reads as the product's logs always showed it:
// "TimeoutException after 0:00:05.000000: Future not completed".
class TimeoutError : public std::runtime_error
{
public:
    explicit TimeoutError(std::chrono::milliseconds limit);

    std::chrono::milliseconds limit() const { return m_limit; }

    // "H:MM:SS.ffffff", the way the limit appears in the message.
    static QString formatDuration(std::chrono::milliseconds duration);

private:
    std::chrono::milliseconds m_limit;
};
