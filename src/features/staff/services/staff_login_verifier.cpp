#include "features/staff/services/staff_login_verifier.h"

#include "features/staff/services/staff_service.h"

StaffLoginVerifier::StaffLoginVerifier(const StaffService& staff, const PinAttemptLimiter& limiter)
    : m_staff(staff), m_limiter(limiter)
{
}

QCoro::Task<StaffPinCheck> StaffLoginVerifier::verify(QString email, QString pin) const
{
    const QString who = StaffService::normalizedEmail(email);
    StaffPinCheck check;
    check.refusal = co_await m_limiter.refusal(who);
    if (!check.refusal.isEmpty())
        co_return check;
    check.staff = co_await m_staff.verifyEmailAndPin(who, pin);
    if (check.staff) {
        co_await m_limiter.recordSuccess(who);
        co_return check;
    }
    const QString locked = co_await m_limiter.recordFailure(who);
    check.refusal = locked.isEmpty() ? invalidMessage : locked;
    co_return check;
}
