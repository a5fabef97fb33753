#pragma once
#include <QCoroTask>
#include <QString>

#include <chrono>

class Clock;
class KeyValueStore;

// Limits PIN guesses per e-mail on this device: the fifth wrong PIN in a row locks the e-mail
// for 30 seconds, each further wrong one doubles the lock up to 15 minutes, and a success
// clears the count. The counts live in the device store under "staff_pin_attempts", so a
// restart does not reset them.
class PinAttemptLimiter
{
public:
    static constexpr auto key = "staff_pin_attempts";
    static constexpr int allowedFailures = 4;
    static constexpr std::chrono::seconds firstLock{30};
    static constexpr std::chrono::minutes longestLock{15};

    PinAttemptLimiter(KeyValueStore& device, const Clock& clock);

    // The refusal while `email` is locked; empty when it may try.
    QCoro::Task<QString> refusal(QString email) const;
    // Counts a wrong PIN; gives the refusal when this one locks the e-mail, else empty.
    QCoro::Task<QString> recordFailure(QString email) const;
    QCoro::Task<> recordSuccess(QString email) const;

    // "Too many wrong PINs. Try again in 30 seconds.", in minutes from two minutes on.
    static QString lockMessage(std::chrono::milliseconds remaining);
    // How long the given count of wrong PINs in a row locks; zero below the limit.
    static std::chrono::milliseconds lockFor(int failures);

private:
    KeyValueStore& m_device;
    const Clock& m_clock;
};
