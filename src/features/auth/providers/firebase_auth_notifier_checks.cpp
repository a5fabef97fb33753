// Account checks of the sign-in state holder that are not sign-ins: the password-reset mail,
// the e-mail code and its proof, and the server's word on a verified phone.
#include "features/auth/providers/firebase_auth_notifier.h"
#include "domain/functions/function_contract.h"

#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QJsonObject>

namespace {

// A missing key yields an invalid QVariant, whose type is not bool, so it counts as false. The
// same goes for the text "true" and the number 1: the reply must hold a real boolean.
bool isTrue(const QVariantMap& reply, const char* key)
{
    const QVariant value = reply.value(QLatin1String(key));
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

// Gives nothing for a missing key or a value of another type. An empty string still comes back as
// a value, so a caller's value_or fallback does not replace it.
std::optional<QString> textIn(const QVariantMap& reply, const char* key)
{
    const QVariant value = reply.value(QLatin1String(key));
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value.toString();
}

}

// Matches the whole message, case included; any other text is appended to the general sentence and
// so reaches the user as it came.
QString FirebaseAuthNotifier::passwordResetRefusal(const QString& message)
{
    if (message == QLatin1String("EMAIL_NOT_FOUND"))
        return QStringLiteral("No account found with this email.");
    if (message == QLatin1String("INVALID_EMAIL"))
        return QStringLiteral("Invalid email format.");
    return QStringLiteral("Failed to send reset email: ") + message;
}

QCoro::Task<bool> FirebaseAuthNotifier::sendPasswordResetEmail(QString email)
{
    setState(m_state.copyWith({.isLoading = true}));
    std::optional<QString> refusal;
    bool answered = false;
    try {
        const QJsonObject request{{"requestType", "PASSWORD_RESET"}, {"email", email.trimmed()}};
        const IdentityRestClient::Reply reply = co_await m_rest.post(QStringLiteral("/v1/accounts:sendOobCode?key="), request);
        if (reply.status != 200)
            refusal = reply.refusalMessage();
        // Reached for a refused request too, so that a non-200 status gets its own wording below
        // while an exception gets the connection message.
        answered = true;
    } catch (const std::exception&) {
    }
    if (!answered) {
        failWith(QStringLiteral("Failed to send reset email. Please check your internet."));
        co_return false;
    }
    if (refusal) {
        failWith(passwordResetRefusal(*refusal));
        co_return false;
    }
    setState(m_state.copyWith({.isLoading = false}));
    co_return true;
}

QCoro::Task<bool> FirebaseAuthNotifier::sendRegistrationOTP(QString email)
{
    // verifyRegistrationOTP trims and lower-cases the address in the same way. Keep the two alike,
    // or the code would be asked for and checked under different spellings.
    const QVariantMap request{{QStringLiteral("email"), email.trimmed().toLower()}};
    QVariantMap reply;
    bool answered = false;
    try {
        reply = co_await m_core.functions.call(CloudFunctions::sendRegistrationOTP, request);
        answered = true;
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Sending the verification code failed: " + errorText(std::current_exception());
    }
    if (!answered) {
        setError(QStringLiteral("Failed to send verification code. Please try again."));
        co_return false;
    }
    if (isTrue(reply, "success"))
        co_return true;
    setError(textIn(reply, "error").value_or(QStringLiteral("Failed to send code")));
    co_return false;
}

// Succeeds only when the server accepts the code and also hands over a non-empty proof, which
// markEmailVerified redeems later.
QCoro::Task<bool> FirebaseAuthNotifier::verifyRegistrationOTP(QString email, QString otp)
{
    const QVariantMap request{{QStringLiteral("email"), email.trimmed().toLower()}, {QStringLiteral("otp"), otp}};
    QVariantMap reply;
    bool answered = false;
    try {
        reply = co_await m_core.functions.call(CloudFunctions::verifyRegistrationOTP, request);
        answered = true;
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Checking the verification code failed: " + errorText(std::current_exception());
    }
    if (!answered) {
        setError(QStringLiteral("Verification failed. Please try again."));
        co_return false;
    }
    // A rejected code returns before the proof is touched, so one gained earlier stays held.
    if (!isTrue(reply, "success")) {
        setError(textIn(reply, "error").value_or(QStringLiteral("Invalid code")));
        co_return false;
    }
    // Every matched code replaces the proof held before, also by none.
    const std::optional<QString> proof = textIn(reply, "verificationProof");
    m_emailVerificationProof = proof && !proof->isEmpty() ? proof : std::nullopt;
    if (m_emailVerificationProof)
        co_return true;
    setError(QStringLiteral("Verification could not be confirmed. Please request a new code."));
    co_return false;
}

// Redeems the held proof, if there is one, and then takes the answer from
// refreshVerificationStatus. With no proof held it goes straight to that refresh.
QCoro::Task<bool> FirebaseAuthNotifier::markEmailVerified()
{
    if (!m_identity || !m_identity->currentUser()) {
        setError(QStringLiteral("Please sign in again to verify your email."));
        co_return false;
    }
    try {
        if (m_emailVerificationProof) {
            const QVariantMap request{{QStringLiteral("proof"), *m_emailVerificationProof}};
            co_await m_core.functions.call(CloudFunctions::redeemEmailVerificationProof, request);
            // Dropped only after the call has returned. If the refresh then throws, the next try
            // skips the redeem and just refreshes.
            m_emailVerificationProof.reset();
        }
        const bool verified = co_await refreshVerificationStatus();
        // A plain false means the refresh ran but the e-mail is not verified; no error is set here
        // for that case.
        co_return verified;
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Saving the e-mail verification failed: " + errorText(std::current_exception());
    }
    // A proof whose redeem failed stays for the next try.
    setError(QStringLiteral("Could not save email verification. Please retry."));
    co_return false;
}

QString FirebaseAuthNotifier::normalizePhoneE164(const QString& phone)
{
    QString digits;
    // Compares with ASCII 0 to 9, so digits of other scripts are dropped along with spaces and
    // dashes.
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    const QString trimmed = phone.trimmed();
    if (digits.isEmpty())
        return trimmed;
    // Keeps the last ten digits, which removes a leading zero or country code: "0 12345-67890"
    // becomes "+911234567890".
    if (digits.size() >= 10)
        return QStringLiteral("+91") + digits.right(10);
    // Fewer than ten digits after a plus stay as typed apart from the outer spaces; without the
    // plus, "12345" becomes "+9112345".
    if (trimmed.startsWith(QLatin1Char('+')))
        return trimmed;
    return QStringLiteral("+91") + digits;
}

QCoro::Task<bool> FirebaseAuthNotifier::updatePhoneVerified(QString phone)
{
    if (!m_identity || !m_identity->currentUser())
        co_return false;
    const QString normalized = normalizePhoneE164(phone);
    bool checked = false;
    try {
        // The result concerns the e-mail and is ignored; the refresh is awaited for the profile in
        // the state, which is read afterwards.
        co_await refreshVerificationStatus();
        checked = true;
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Phone verification check failed: " + errorText(std::current_exception());
    }
    if (!checked)
        co_return false;
    // The number is compared in normalized form, so a profile phone stored in another format does
    // not match. The check for a user must come first, since the others dereference it.
    if (!m_state.user || !m_state.user->phoneVerified || m_state.user->phone != normalized) {
        setError(QStringLiteral("Phone verification is not linked to this account. Please verify again in Settings."));
        co_return false;
    }
    // Flag and number already hold these values after the check above; the time is what changes.
    // This function alters only the profile in the state and writes nothing to the database
    // itself.
    UserModel::Changes changes;
    changes.phoneVerified = true;
    changes.phone = normalized;
    changes.phoneVerifiedAt = m_core.clock.now();
    const UserModel profile = m_state.user->copyWith(changes, m_core.clock);
    setState(m_state.copyWith({.user = std::optional<UserModel>(profile)}));
    co_return true;
}
