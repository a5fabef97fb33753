/*
 * Counts wrong PINs per e-mail in one JSON object in the device store and turns the count into a
 * lock end through StaffPinLock. Each method opens the store before it reads. A failure adds one
 * and may set a lock; a success drops the e-mail's entry. The e-mail is the key exactly as given,
 * so callers must pass it in one normalised form or its count is split.
 */
#include "features/staff/services/pin_attempt_limiter.h"

#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"
#include "domain/staff/staff_pin_lock.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr auto failuresKey = "failures";
constexpr auto lockedUntilKey = "lockedUntil";

// Every e-mail's count and lock end (milliseconds since the epoch); an unreadable text counts
// as no attempts rather than locking everybody out.
QJsonObject attemptsIn(const KeyValueStore& device)
{
    const std::optional<QString> text = device.string(QString::fromLatin1(PinAttemptLimiter::key));
    if (!text)
        return {};
    return QJsonDocument::fromJson(text->toUtf8()).object();
}

QCoro::Task<> keepAttempts(KeyValueStore& device, const QJsonObject& attempts)
{
    const QString key = QString::fromLatin1(PinAttemptLimiter::key);
    // With no entries left the key itself is removed, which reads back the same as an empty
    // object.
    if (attempts.isEmpty()) {
        co_await device.remove(key);
        co_return;
    }
    const QString text = QString::fromUtf8(QJsonDocument(attempts).toJson(QJsonDocument::Compact));
    co_await device.setString(key, text);
}

}  // namespace

PinAttemptLimiter::PinAttemptLimiter(KeyValueStore& device, const Clock& clock) : m_device(device), m_clock(clock) {}

QCoro::Task<QString> PinAttemptLimiter::refusal(QString email) const
{
    co_await m_device.open();
    const QJsonObject entry = attemptsIn(m_device).value(email).toObject();
    // An e-mail without an entry or a lock reads as 0, which leaves a negative remainder and no
    // refusal. With a lock end of 1,000,000 and a clock at 970,000, 30,000 ms remain; at exactly 0
    // the e-mail may try again.
    const qint64 remaining = qint64(entry.value(QLatin1String(lockedUntilKey)).toDouble()) - m_clock.nowMilliseconds();
    QString refused;
    if (remaining > 0)
        refused = StaffPinLock::message(std::chrono::milliseconds(remaining));
    co_return refused;
}

QCoro::Task<QString> PinAttemptLimiter::recordFailure(QString email) const
{
    co_await m_device.open();
    QJsonObject attempts = attemptsIn(m_device);
    QJsonObject entry = attempts.value(email).toObject();
    // The count is not reset when a lock runs out, so the next wrong PIN continues from the old
    // number; only a success clears it.
    const int failures = entry.value(QLatin1String(failuresKey)).toInt() + 1;
    const std::chrono::milliseconds lock = StaffPinLock::lockFor(failures);
    entry.insert(QLatin1String(failuresKey), failures);
    // JSON numbers are doubles, which hold milliseconds since the epoch exactly.
    if (lock.count() > 0)
        entry.insert(QLatin1String(lockedUntilKey), double(m_clock.nowMilliseconds() + lock.count()));
    attempts.insert(email, entry);
    co_await keepAttempts(m_device, attempts);
    QString refused;
    if (lock.count() > 0)
        refused = StaffPinLock::message(lock);
    co_return refused;
}

QCoro::Task<> PinAttemptLimiter::recordSuccess(QString email) const
{
    co_await m_device.open();
    QJsonObject attempts = attemptsIn(m_device);
    if (!attempts.contains(email))
        co_return;
    attempts.remove(email);
    co_await keepAttempts(m_device, attempts);
}
