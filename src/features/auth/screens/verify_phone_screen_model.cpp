/*
 * Backs the page where a user asks for a texted code and types it in to prove a phone number.
 * sendCode() and confirm() check state and input, then start runSend() or runConfirm(), which
 * await a cloud function and turn the result into m_codeSent, m_verified or m_error. confirm()
 * does nothing until a send has succeeded, and both do nothing while m_busy is set or once
 * m_verified is. The page hears of changes through the single changed() signal, which the resend
 * countdown shares.
 */
#include "features/auth/screens/verify_phone_screen_model.h"
#include "domain/functions/function_contract.h"

#include "core/modules/service_set.h"
#include "core/platform/local_web_app.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "features/auth/services/resend_wait.h"
#include "core/utils/clock.h"

#include <QRegularExpression>

VerifyPhoneScreenModel::VerifyPhoneScreenModel(QObject* parent) : ScreenModel(parent) {}

VerifyPhoneScreenModel::VerifyPhoneScreenModel(const ServiceSet& services, std::optional<QString> nonce,
                                               std::optional<QString> phone, QObject* parent)
    : ScreenModel(parent), m_nonce(std::move(nonce)), m_phone(std::move(phone))
{
    attachTo(&services);
}

VerifyPhoneScreenModel::~VerifyPhoneScreenModel() = default;

void VerifyPhoneScreenModel::attach(const ServiceSet* services)
{
    // Ready is set before the services check, so a model attached without services still becomes
    // Ready; m_services then stays null and sendCode() and confirm() return at once.
    setStatus(Status::Ready);
    if (!services)
        return;
    m_services = services;
    m_resendWait = std::make_unique<ResendWait>(services->get<Clock>(), resendInterval);
    // The countdown's ticks are passed on as changed(), so that bindings to resendSeconds are read
    // again while it runs.
    connect(m_resendWait.get(), &ResendWait::changed, this, &VerifyPhoneScreenModel::changed);
    if (!m_nonce || m_nonce->isEmpty())
        setError(QStringLiteral("This verification link is incomplete. Please start again from the desktop app."));
}

void VerifyPhoneScreenModel::setNonce(const QVariant& value)
{
    // An invalid or null value from QML becomes nullopt rather than an empty string; sendCode()
    // tests for exactly that.
    m_nonce = value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
    emit changed();
}

void VerifyPhoneScreenModel::setPhone(const QVariant& value)
{
    m_phone = value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
    emit changed();
}

QString VerifyPhoneScreenModel::phoneDigits() const
{
    // "+911234567890" gives "1234567890"; a number without the prefix comes back only trimmed, and
    // an unset one as an empty string.
    QString digits = m_phone.value_or(QString()).trimmed();
    if (digits.startsWith(QLatin1String("+91")))
        digits = digits.mid(3);
    return digits;
}

int VerifyPhoneScreenModel::resendSeconds() const
{
    return m_resendWait ? m_resendWait->secondsLeft() : 0;
}

QString VerifyPhoneScreenModel::refusalText(const QString& errorText, const QString& otherwise)
{
    // Matching is on lower-cased fragments, first hit wins: a text with both "expired" and
    // "permission" gets the expired-link message. A text with none of them gets the caller's
    // `otherwise`.
    const QString text = errorText.toLower();
    if (text.contains(QLatin1String("expired")) || text.contains(QLatin1String("failed_precondition")))
        return QStringLiteral("This verification link has expired. Please start again from the desktop app.");
    if (text.contains(QLatin1String("permission")))
        return QStringLiteral("Use the same account that is signed in on Windows.");
    if (text.contains(QLatin1String("unauthenticated")))
        return QStringLiteral("Please sign in again and retry.");
    if (text.contains(QLatin1String("invalid_argument")) || text.contains(QLatin1String("invalid-argument")))
        return QStringLiteral("Enter a valid 10-digit mobile number.");
    return otherwise;
}

void VerifyPhoneScreenModel::setError(const QString& text)
{
    m_error = text;
    emit changed();
}

void VerifyPhoneScreenModel::sendCode(const QString& phoneDigits)
{
    if (!m_services || m_busy || m_verified || !m_nonce || resendSeconds() > 0)
        return;
    QString digits = phoneDigits;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // Separators are gone by now, so "12345 67890" passes. A typed country code counts as digits:
    // "+91 12345 67890" leaves 12 and is refused.
    if (digits.size() != 10) {
        setError(QStringLiteral("Enter a valid 10-digit mobile number."));
        return;
    }
    run(runSend(QStringLiteral("+91") + digits), [] {}, [](const QString&) {});
}

QCoro::Task<> VerifyPhoneScreenModel::runSend(QString phone)
{
    // The page may be closed while the call is awaited, destroying this model; after the await no
    // member may be touched until `self` has been checked.
    QPointer<VerifyPhoneScreenModel> self(this);
    // Set before the first suspension, so a second tap finds m_busy and is dropped.
    m_busy = true;
    m_error.clear();
    emit changed();
    QString failure;
    try {
        const QVariantMap data{{QStringLiteral("nonce"), *m_nonce}, {QStringLiteral("phone"), phone}};
        co_await m_services->get<const CloudFunctionHelper>().call(CloudFunctions::sendPhoneVerificationCode, data);
    } catch (const std::exception&) {
        failure = ::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_busy = false;
    if (failure.isEmpty()) {
        m_codeSent = true;
        m_phone = phone;
        // The wait starts only after a successful send, so a failed one can be retried at once.
        m_resendWait->sent();
    } else {
        m_error = refusalText(failure, QStringLiteral("Could not send the code. Please retry."));
    }
    emit changed();
}

void VerifyPhoneScreenModel::confirm(const QString& code)
{
    if (!m_services || m_busy || m_verified || !m_codeSent)
        return;
    // ASCII digits only, and exactly six; surrounding spaces from a paste are trimmed first, so "
    // 123456 " is accepted.
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    const QString trimmed = code.trimmed();
    if (!sixDigits.match(trimmed).hasMatch()) {
        setError(QStringLiteral("Enter the 6-digit code."));
        return;
    }
    run(runConfirm(trimmed), [] {}, [](const QString&) {});
}

QCoro::Task<> VerifyPhoneScreenModel::runConfirm(QString code)
{
    QPointer<VerifyPhoneScreenModel> self(this);
    m_busy = true;
    m_error.clear();
    emit changed();
    QString failure;
    QVariantMap reply;
    try {
        const QVariantMap data{{QStringLiteral("nonce"), *m_nonce}, {QStringLiteral("code"), code}};
        reply = co_await m_services->get<const CloudFunctionHelper>().call(CloudFunctions::confirmPhoneVerification, data);
    } catch (const std::exception&) {
        failure = ::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_busy = false;
    // Three endings: a thrown error is translated by refusalText(), a true "success" verifies, and
    // any other reply shows the server's own "error" text. A reply lacking "success" reads as
    // false.
    if (!failure.isEmpty())
        m_error = refusalText(failure, QStringLiteral("Could not check the code. Please retry."));
    else if (reply.value(QStringLiteral("success")).toBool())
        m_verified = true;
    else
        m_error = reply.value(QStringLiteral("error")).toString();
    // A refusal without an "error" text would otherwise leave the page unverified with nothing to
    // explain it.
    if (!m_verified && m_error.isEmpty())
        m_error = QStringLiteral("Could not check the code. Please retry.");
    emit changed();
    // The set-up page the text sends the user back to comes forward over this one.
    if (m_verified) {
        if (LocalWebApp* webApp = m_services->find<LocalWebApp>())
            webApp->showOpenerOf(this);
    }
}
