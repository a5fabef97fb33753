#pragma once
#include "features/staff/services/pin_attempt_limiter.h"
#include "models/staff_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class StaffService;

// What one e-mail and PIN came to: the member signed in, or the text to show instead.
struct StaffPinCheck
{
    std::optional<StaffModel> staff;
    QString refusal;
};

// The sign-in screen's check of an e-mail and PIN: refused while the e-mail is locked on this
// device (even with the right PIN), otherwise the staff service's match, with the outcome
// counted towards the lock. A database failure reaches the caller and counts nothing.
class StaffLoginVerifier
{
public:
    static inline const QString invalidMessage = QStringLiteral("Invalid email or PIN. Please try again.");

    StaffLoginVerifier(const StaffService& staff, const PinAttemptLimiter& limiter);

    QCoro::Task<StaffPinCheck> verify(QString email, QString pin) const;

private:
    const StaffService& m_staff;
    const PinAttemptLimiter& m_limiter;
};
