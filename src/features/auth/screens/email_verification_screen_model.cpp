#include "features/auth/screens/email_verification_screen_model.h"

#include "app/app_context.h"
#include "core/async/clock_timer.h"
#include "core/platform/identity_service.h"
#include "features/auth/providers/firebase_auth_notifier.h"

EmailVerificationScreenModel::EmailVerificationScreenModel(QObject* parent) : ScreenModel(parent) {}

EmailVerificationScreenModel::EmailVerificationScreenModel(AppContext& context, QObject* parent) : ScreenModel(parent)
{
    attachTo(&context);
}

EmailVerificationScreenModel::~EmailVerificationScreenModel() = default;

void EmailVerificationScreenModel::attach(AppContext* context)
{
    setStatus(Status::Ready);
    if (!context)
        return;
    m_context = context;
    m_tick = std::make_unique<ClockTimer>(context->clock(), std::chrono::seconds(1));
    connect(m_tick.get(), &ClockTimer::timeout, this, [this] {
        if (resendSeconds() == 0)
            m_tick->stop();
        emit changed();
    });
    connect(&context->auth(), &FirebaseAuthNotifier::stateChanged, this, &EmailVerificationScreenModel::changed);
    send();
}

QString EmailVerificationScreenModel::email() const
{
    if (!m_context)
        return {};
    const AuthState& state = m_context->auth().state();
    return state.firebaseUser ? state.firebaseUser->email : QString();
}

int EmailVerificationScreenModel::resendSeconds() const
{
    if (!m_context || !m_lastSentMs)
        return 0;
    const qint64 left = *m_lastSentMs + qint64(std::chrono::milliseconds(resendInterval).count())
                        - m_context->clock().nowMilliseconds();
    return left > 0 ? int((left + 999) / 1000) : 0;
}

void EmailVerificationScreenModel::send()
{
    IdentityService* identity = m_context ? m_context->auth().identity() : nullptr;
    if (!identity || !identity->currentUser() || m_sending)
        return;
    m_sending = true;
    m_lastSentMs = m_context->clock().nowMilliseconds();
    m_tick->start();
    emit changed();
    run(identity->sendEmailVerification(), [this] {
        m_sending = false;
        ++m_sent;
        emit changed();
    }, [this](const QString& error) {
        m_sending = false;
        // A link that did not go out holds back no resend.
        m_lastSentMs.reset();
        emit changed();
        say(QStringLiteral("Could not send the verification link: ") + error);
    });
}

void EmailVerificationScreenModel::resend()
{
    if (resendSeconds() > 0)
        return;
    send();
}

void EmailVerificationScreenModel::checkVerified()
{
    if (!m_context || m_checking)
        return;
    m_checking = true;
    emit changed();
    FirebaseAuthNotifier& auth = m_context->auth();
    run(auth.refreshVerificationStatus(), [this](bool isVerified) {
        m_checking = false;
        emit changed();
        if (isVerified)
            emit verified();
        else
            say(QStringLiteral("Your email is not verified yet. Open the link we sent, then try again."));
    }, [this](const QString&) {
        m_checking = false;
        emit changed();
        say(QStringLiteral("Could not check verification. Please retry."));
    });
}
