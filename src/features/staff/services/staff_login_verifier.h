#pragma once
#include "domain/staff/staff_pin_lock.h"
#include "features/staff/services/pin_attempt_limiter.h"
#include "models/staff_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class CloudFunctionHelper;
class StaffService;

// What one e-mail and PIN came to: the member signed in, or the text to show instead.
struct StaffPinCheck
{
    std::optional<StaffModel> staff;
    QString refusal;
};

// The sign-in screen's check of an e-mail and PIN. On a live store the cloud's "verifyStaffPin"
// checks it against the hash only the store of record holds, and keeps the attempt limit there
// for every till; the member it names is then read. In a demo the staff service matches it here,
// refused while the e-mail is locked on this device (even with the right PIN), with the outcome
// counted towards the lock. A failure of the database or of the call reaches the caller and
// counts nothing.
class StaffLoginVerifier
{
public:
    static inline const QString invalidMessage = StaffPinLock::invalidMessage;

    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const CloudFunctionHelper& functions;
        const StaffService& staff;
        const PinAttemptLimiter& limiter;
    };

    explicit StaffLoginVerifier(Services services);

    QCoro::Task<StaffPinCheck> verify(QString email, QString pin) const;

private:
    QCoro::Task<StaffPinCheck> verifyOnDevice(QString email, QString pin) const;
    QCoro::Task<StaffPinCheck> verifyOnServer(QString email, QString pin) const;

    Services m_services;
};
