/*
 * Takes a reset request from typed address to success view, with the sign-in notifier doing the
 * mailing and holding the error text. Attaching supplies that notifier and a one-second timer;
 * until then a submit can do no more than validate. A successful send starts the countdown and
 * switches the view, and going back leaves the countdown running.
 */
#include "features/auth/screens/forgot_password_screen_model.h"

#include "core/modules/service_set.h"
#include "core/async/clock_timer.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/auth/screens/login_screen_model.h"
#include "core/utils/clock.h"

ForgotPasswordScreenModel::ForgotPasswordScreenModel(QObject* parent) : ScreenModel(parent) {}

ForgotPasswordScreenModel::ForgotPasswordScreenModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

// Defined here because destroying the unique_ptr needs ClockTimer's full type, which the header
// merely forward-declares.
ForgotPasswordScreenModel::~ForgotPasswordScreenModel() = default;

void ForgotPasswordScreenModel::attach(const ServiceSet* services)
{
    setStatus(Status::Ready);
    if (!services)
        return;
    m_services = services;
    m_auth = &services->get<FirebaseAuthNotifier>();
    m_cooldownTimer = std::make_unique<ClockTimer>(services->get<Clock>(), std::chrono::seconds(1));
    // Each tick takes one second off, so 60 reaches 0 after sixty ticks and the timer stops
    // itself.
    connect(m_cooldownTimer.get(), &ClockTimer::timeout, this, [this] {
        --m_cooldown;
        if (m_cooldown <= 0) {
            m_cooldown = 0;
            m_cooldownTimer->stop();
        }
    });
    connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &ForgotPasswordScreenModel::changed);
    // An error an earlier operation left shows as the page opens.
    emit changed();
}

QString ForgotPasswordScreenModel::error() const
{
    return m_auth ? m_auth->state().error.value_or(QString()) : QString();
}

void ForgotPasswordScreenModel::sendResetEmail(const QString& email)
{
    // A second request alongside a running one would mail a second link.
    if (m_sending)
        return;
    // Validation comes before the cooldown test, so a malformed address is still reported while
    // the countdown runs.
    m_emailError = LoginScreenModel::validateEmail(email);
    emit changed();
    if (!m_emailError.isEmpty() || !m_auth || m_cooldown > 0)
        return;
    const QString trimmed = email.trimmed();
    m_sending = true;
    m_auth->clearError();
    emit changed();
    // A false result keeps the e-mail step showing and starts no cooldown, so the user may retry
    // at once.
    run(m_auth->sendPasswordResetEmail(trimmed), [this, trimmed](bool isSent) {
        m_sending = false;
        if (isSent) {
            startCooldown();
            m_sent = true;
            m_sentTo = trimmed;
        }
        emit changed();
    }, [this](const QString&) {
        m_sending = false;
        m_auth->setError(QStringLiteral("Failed to send reset email. Please try again."));
        emit changed();
    });
}

bool ForgotPasswordScreenModel::back()
{
    if (!m_sent)
        return false;
    m_sent = false;
    if (m_auth)
        m_auth->clearError();
    emit changed();
    return true;
}

void ForgotPasswordScreenModel::startCooldown()
{
    m_cooldown = cooldownSeconds;
    m_cooldownTimer->start();
}
