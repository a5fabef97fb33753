#pragma once
#include <QCoroTask>
#include <QString>

class Clock;
class KeyValueStore;

// Limits PIN guesses per e-mail on this device, as StaffPinLock holds them back, while a demo
// checks PINs here. The counts live in the device store under "staff_pin_attempts", so a
// restart does not reset them.
class PinAttemptLimiter
{
public:
    static constexpr auto key = "staff_pin_attempts";

    PinAttemptLimiter(KeyValueStore& device, const Clock& clock);

    // The refusal while `email` is locked; empty when it may try.
    QCoro::Task<QString> refusal(QString email) const;
    // Counts a wrong PIN; gives the refusal when this one locks the e-mail, else empty.
    QCoro::Task<QString> recordFailure(QString email) const;
    QCoro::Task<> recordSuccess(QString email) const;

private:
    KeyValueStore& m_device;
    const Clock& m_clock;
};
