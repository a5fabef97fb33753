/*
 * Decides whether an e-mail and PIN sign a staff member in. The e-mail is normalised once, then
 * the database's demo flag picks the device or the server path, and both give back either a member
 * or a refusal text. On the device the order matters: lock check, PIN match, then the count.
 */
#include "features/staff/services/staff_login_verifier.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "domain/functions/function_contract.h"
#include "features/staff/services/staff_service.h"

#include <stdexcept>

StaffLoginVerifier::StaffLoginVerifier(Services services) : m_services(services) {}

QCoro::Task<StaffPinCheck> StaffLoginVerifier::verify(QString email, QString pin) const
{
    // The limiter keys its counts by this exact text, so " ANN" and "ann" share one count and one
    // lock.
    const QString who = StaffService::normalizedEmail(email);
    if (m_services.database.isDemo())
        co_return co_await verifyOnDevice(who, pin);
    co_return co_await verifyOnServer(who, pin);
}

QCoro::Task<StaffPinCheck> StaffLoginVerifier::verifyOnDevice(QString email, QString pin) const
{
    StaffPinCheck check;
    // Asked before the PIN is matched, so a try during a lock neither signs in nor adds to the
    // count.
    check.refusal = co_await m_services.limiter.refusal(email);
    if (!check.refusal.isEmpty())
        co_return check;
    check.staff = co_await m_services.staff.verifyEmailAndPin(email, pin);
    if (check.staff) {
        co_await m_services.limiter.recordSuccess(email);
        co_return check;
    }
    // The wrong PIN that sets off a lock shows the lock's text at once; one that does not shows
    // the general message.
    const QString locked = co_await m_services.limiter.recordFailure(email);
    check.refusal = locked.isEmpty() ? invalidMessage : locked;
    co_return check;
}

QCoro::Task<StaffPinCheck> StaffLoginVerifier::verifyOnServer(QString email, QString pin) const
{
    const std::optional<QString> storeId = m_services.activeStore.storeId();
    if (!storeId || storeId->isEmpty())
        throw std::runtime_error("No authenticated user");
    const QVariantMap request{{QStringLiteral("storeId"), *storeId}, {QStringLiteral("email"), email},
                              {QStringLiteral("pin"), pin}};
    const QVariantMap reply = co_await m_services.functions.call(CloudFunctions::verifyStaffPin, request);
    StaffPinCheck check;
    const QString staffId = reply.value(QStringLiteral("staffId")).toString();
    if (!staffId.isEmpty())
        check.staff = co_await m_services.staff.getStaff(staffId);
    // This also covers a reply that names a member whose record is not found: without an error
    // text in the reply, the general message is shown.
    if (!check.staff) {
        const QString refusal = reply.value(QStringLiteral("error")).toString();
        check.refusal = refusal.isEmpty() ? invalidMessage : refusal;
    }
    co_return check;
}
