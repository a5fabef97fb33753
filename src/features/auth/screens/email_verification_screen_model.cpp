#include "features/auth/screens/email_verification_screen_model.h"

#include "app/app_context.h"
#include "core/platform/identity_service.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/auth/services/resend_wait.h"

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
    m_resendWait = std::make_unique<ResendWait>(context->clock(), resendInterval);
    connect(m_resendWait.get(), &ResendWait::changed, this, &EmailVerificationScreenModel::changed);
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
    return m_resendWait ? m_resendWait->secondsLeft() : 0;
}

void EmailVerificationScreenModel::send()
{
    IdentityService* identity = m_context ? m_context->auth().identity() : nullptr;
    if (!identity || !identity->currentUser() || m_sending)
        return;
    m_sending = true;
    m_resendWait->sent();
    run(identity->sendEmailVerification(), [this] {
        m_sending = false;
        ++m_sent;
        emit changed();
    }, [this](const QString& error) {
        m_sending = false;
        m_resendWait->cancel();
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
