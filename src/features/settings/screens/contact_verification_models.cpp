/*
 * Drives two dialogs that prove a contact detail belongs to the signed-in user. The email dialog
 * sends a code, counts down to the next resend, and has checkCode confirm the typed code before
 * the address is marked verified. The phone dialog does its proof in the browser: startHandoff
 * obtains a token and nonce, pageQuery puts them into the page's address, and refreshPhone later
 * asks whether the phone has been verified. Both read the user from FirebaseAuthNotifier, so
 * attach() has to run before their actions do anything; until then these return quietly.
 */
#include "features/settings/screens/contact_verification_models.h"

#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "core/platform/local_web_app.h"
#include "core/platform/url_launcher.h"
#include "core/providers/provider_scope.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/auth/screens/desktop_login_bridge_screen_model.h"
#include "features/auth/services/browser_opener.h"

#include <QDebug>
#include <QUrl>

namespace {

// The two steps are strictly ordered: the address is marked verified only after the code has
// matched, and the result is true only if both succeed. The strings are taken by value so that
// they live in the coroutine's frame across each suspension; auth is a reference and must outlive
// the task.
QCoro::Task<bool> checkCode(FirebaseAuthNotifier& auth, QString email, QString code)
{
    // Awaited into a local: g++ 12 resumes a coroutine whose co_await sits in a condition
    // into a dangling handle once the awaited task has suspended.
    const bool matched = co_await auth.verifyRegistrationOTP(email, code);
    if (!matched)
        co_return false;
    co_return co_await auth.markEmailVerified();
}

struct Handoff
{
    std::optional<QString> token;
    std::optional<QString> nonce;
};

// A missing or null entry is a legitimate answer and becomes nullopt, while an entry of another
// type throws. The exception passes through startHandoff and ends in the error handler of
// openBrowserVerification. An empty string is returned as it is; pageQuery drops it later.
std::optional<QString> textField(const QVariantMap& reply, const char* key)
{
    const QVariant value = reply.value(QString::fromLatin1(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error("The verification reply is malformed");
    return value.toString();
}

QCoro::Task<Handoff> startHandoff(const CloudFunctionHelper& functions, QString phone)
{
    const QVariantMap request{{QStringLiteral("phone"), phone}, {QStringLiteral("platform"), QStringLiteral("windows")}};
    const QVariantMap reply = co_await functions.call(CloudFunctions::createPhoneVerificationHandoff, request);
    co_return Handoff{textField(reply, "token"), textField(reply, "nonce")};
}

// A failed refresh is logged and swallowed, so the answer then comes from the state the notifier
// already holds. A phone already known as verified therefore still counts when the refresh itself
// fails.
QCoro::Task<bool> refreshPhone(FirebaseAuthNotifier& auth)
{
    try {
        co_await auth.refreshVerificationStatus();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Phone verification refresh failed: ") + errorText(std::current_exception());
    }
    co_return auth.state().user && auth.state().user->phoneVerified;
}

}  // namespace

EmailVerificationDialogModel::EmailVerificationDialogModel(QObject* parent) : ScreenModel(parent)
{
    // Routes the messages of the base class to the dialog's own snack bar. The other constructor
    // delegates here, so this is in place before the services are attached.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

EmailVerificationDialogModel::EmailVerificationDialogModel(const ServiceSet& services, QObject* parent)
    : EmailVerificationDialogModel(parent)
{
    attachTo(&services);
}

void EmailVerificationDialogModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_auth = &services->get<FirebaseAuthNotifier>();
    m_timer = std::make_unique<ClockTimer>(services->get<Clock>(), std::chrono::seconds(1));
    // With the countdown started at 60, the sixtieth tick brings it to 0 and stops the timer. The
    // comparison with <= also catches a tick that arrives when the count is already 0, so it can't
    // be shown as negative.
    connect(m_timer.get(), &ClockTimer::timeout, this, [this] {
        if (--m_countdown <= 0) {
            m_countdown = 0;
            m_timer->stop();
        }
        emit changed();
    });
    connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &EmailVerificationDialogModel::changed);
    setStatus(Status::Ready);
}

void EmailVerificationDialogModel::begin()
{
    resetRuns();
    // The timer exists only once services are attached, but a dialog may be opened without them.
    if (m_timer)
        m_timer->stop();
    m_codeSent = m_sending = m_verifying = false;
    m_countdown = 0;
    m_error.clear();
    emit changed();
}

QString EmailVerificationDialogModel::email() const
{
    return m_auth && m_auth->state().user ? m_auth->state().user->email.value_or(QString()) : QString();
}

// For operations that answer false instead of throwing: the reason, if there is one, is in the
// notifier's state. It is copied before clearError(), and cleared so that a later failure without
// a reason shows its fallback and not this old text. Callers must have checked m_auth.
void EmailVerificationDialogModel::failWith(const QString& fallback)
{
    const std::optional<QString> reason = m_auth->state().error;
    m_error = reason && !reason->isEmpty() ? *reason : fallback;
    m_auth->clearError();
    emit changed();
}

void EmailVerificationDialogModel::sendOtp()
{
    if (!m_auth)
        return;
    const QString address = email();
    if (address.isEmpty()) {
        m_error = QStringLiteral("No email address found");
        emit changed();
        return;
    }
    m_sending = true;
    m_error.clear();
    emit changed();
    // A resend while one is on its way goes too: each send restarts the countdown.
    run(m_auth->sendRegistrationOTP(address), [this](bool sent) {
        m_sending = false;
        // A failed resend leaves m_codeSent and a running countdown as they were, so an earlier
        // successful send still shows as sent.
        if (!sent) {
            failWith(QStringLiteral("Failed to send OTP. Please try again."));
            return;
        }
        m_codeSent = true;
        startResendTimer();
    }, [this](const QString& error) {
        m_sending = false;
        m_error = error;
        emit changed();
    });
}

void EmailVerificationDialogModel::startResendTimer()
{
    m_countdown = resendSeconds;
    m_timer->start();
    emit changed();
}

void EmailVerificationDialogModel::verifyOtp(const QString& code)
{
    if (!m_auth)
        return;
    // Surrounding spaces from a paste are dropped before the length test, so " 123456 " passes as
    // six characters. Just the length is tested here; whether the code is right is left to
    // verifyRegistrationOTP.
    const QString typed = code.trimmed();
    if (typed.size() != 6) {
        m_error = QStringLiteral("Please enter the 6-digit code");
        emit changed();
        return;
    }
    const QString address = email();
    if (address.isEmpty())
        return;
    m_verifying = true;
    m_error.clear();
    emit changed();
    run(QStringLiteral("verify"), [this, address, typed] { return checkCode(*m_auth, address, typed); },
        [this](bool done) {
            if (done) {
                m_timer->stop();
                emit verified();
                say(QStringLiteral("Email verified successfully!"), SnackBarTone::success);
                return;
            }
            // Reached when either step of checkCode answered false, so the fallback text also
            // covers a matched code whose address could not be marked.
            m_verifying = false;
            failWith(QStringLiteral("Invalid OTP code"));
        },
        [this](const QString& error) {
            m_verifying = false;
            m_error = error;
            emit changed();
        });
}

void EmailVerificationDialogModel::cancel()
{
    // The count keeps its last value; begin() sets it back to 0 at the next opening.
    if (m_timer)
        m_timer->stop();
}

PhoneVerificationDialogModel::PhoneVerificationDialogModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

PhoneVerificationDialogModel::PhoneVerificationDialogModel(const ServiceSet& services, QObject* parent)
    : PhoneVerificationDialogModel(parent)
{
    attachTo(&services);
}

void PhoneVerificationDialogModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!services)
        return;
    m_auth = &services->get<FirebaseAuthNotifier>();
    m_phoneAuth = services->get<ProviderScope>().watch<PhoneAuthNotifier>();
    setStatus(Status::Ready);
    // Needs both m_auth and m_phoneAuth, so it comes after they are set.
    begin();
}

void PhoneVerificationDialogModel::begin()
{
    if (!m_auth)
        return;
    m_phoneAuth->reset();
    m_phone = m_auth->state().user ? m_auth->state().user->phone : QString();
    emit changed();
}

void PhoneVerificationDialogModel::setPhone(const QString& phone)
{
    // Without this check, a two-way bound field could keep writing the same value back and
    // signalling a change.
    if (phone == m_phone)
        return;
    m_phone = phone;
    emit changed();
}

QList<std::pair<QString, QString>> PhoneVerificationDialogModel::pageQuery(const QString& uid,
                                                                           const std::optional<QString>& token,
                                                                           const std::optional<QString>& nonce,
                                                                           const QString& email,
                                                                           const QString& phoneField)
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("source"), QStringLiteral("windows")},
                                             {QStringLiteral("uid"), uid}};
    if (token && !token->isEmpty())
        query.append({QStringLiteral("token"), *token});
    if (nonce && !nonce->isEmpty())
        query.append({QStringLiteral("nonce"), *nonce});
    if (!email.isEmpty())
        query.append({QStringLiteral("email"), email});
    // Keeps ASCII digits alone, then takes the last ten, which removes a country code or leading
    // zero. "+91 98765-43210" gives 919876543210, then 9876543210, and is sent as "+919876543210".
    // With fewer than ten digits the phone is left out of the query.
    QString digits;
    for (const QChar c : phoneField)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.size() >= 10)
        query.append({QStringLiteral("phone"), QStringLiteral("+91") + digits.right(10)});
    return query;
}

void PhoneVerificationDialogModel::openBrowserVerification()
{
    if (!m_auth)
        return;
    // No identity service and no signed-in user both end as nullopt, and so in the same request to
    // sign in.
    const std::optional<IdentityUser> user = m_auth->identity() ? m_auth->identity()->currentUser() : std::nullopt;
    if (!user) {
        say(QStringLiteral("Please sign in again."));
        return;
    }
    const ServiceSet& set = *m_services;
    // Taken now, because the field can still be edited while the hand-off is under way; the server
    // request and the page address must carry the same number.
    const QString field = m_phone;
    const QString uid = user->uid;
    const QString email = user->email;
    run(
        QStringLiteral("handoff"), [&set, field] { return startHandoff(set.get<const CloudFunctionHelper>(), field.trimmed()); },
        [this, &set, uid, email, field](const Handoff& handoff) {
            const QString address = DesktopLoginBridgeScreenModel::phonePageAddress(
                set.get<const DeploymentSettings>().webAppHost, pageQuery(uid, handoff.token, handoff.nonce, email, field));
            const BrowserOpener opener(set.find<UrlLauncher>(), {}, set.find<LocalWebApp>());
            // Opening the browser is a second asynchronous step, begun only after the hand-off
            // succeeded. A false answer and an exception are reported alike.
            run(opener.openInDefaultBrowser(address), [this](bool opened) {
                if (!opened)
                    say(QStringLiteral("Could not open browser. Please retry."));
            }, [this](const QString&) { say(QStringLiteral("Could not open browser. Please retry.")); });
        },
        [this](const QString&) { say(QStringLiteral("Could not start phone verification. Try again.")); });
}

void PhoneVerificationDialogModel::refreshVerificationStatus()
{
    if (!m_auth)
        return;
    run(QStringLiteral("refresh"), [this] { return refreshPhone(*m_auth); },
        [this](bool phoneVerified) {
            if (phoneVerified) {
                emit verified();
                say(QStringLiteral("Phone verified successfully!"), SnackBarTone::success);
            } else {
                say(QStringLiteral("Phone is not verified yet. Complete OTP in browser, then refresh."));
            }
        },
        [this](const QString&) {
            say(QStringLiteral("Phone is not verified yet. Complete OTP in browser, then refresh."));
        });
}
