/*
 * Sends a verification mail as soon as services are attached, then lets the user ask for another
 * after a pause or check whether the address is verified. ResendWait counts the pause; its changes
 * and those of the sign-in notifier are passed on as this model's own signal. Sending and checking
 * each have a flag that stops a second run while one is under way.
 */
#include "features/auth/screens/email_verification_screen_model.h"

#include "core/modules/service_set.h"
#include "core/platform/identity_service.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/auth/services/resend_wait.h"
#include "core/utils/clock.h"

EmailVerificationScreenModel::EmailVerificationScreenModel(QObject* parent) : ScreenModel(parent) {}

EmailVerificationScreenModel::EmailVerificationScreenModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

// Defined where ResendWait is a complete type, which deleting m_resendWait needs.
EmailVerificationScreenModel::~EmailVerificationScreenModel() = default;

void EmailVerificationScreenModel::attach(const ServiceSet* services)
{
    setStatus(Status::Ready);
    if (!services)
        return;
    m_services = services;
    m_resendWait = std::make_unique<ResendWait>(services->get<Clock>(), resendInterval);
    connect(m_resendWait.get(), &ResendWait::changed, this, &EmailVerificationScreenModel::changed);
    connect(&services->get<FirebaseAuthNotifier>(), &FirebaseAuthNotifier::stateChanged, this, &EmailVerificationScreenModel::changed);
    // Comes last because send uses m_resendWait without a null test.
    send();
}

QString EmailVerificationScreenModel::email() const
{
    if (!m_services)
        return {};
    const AuthState& state = m_services->get<FirebaseAuthNotifier>().state();
    return state.firebaseUser ? state.firebaseUser->email : QString();
}

bool EmailVerificationScreenModel::newAccount() const
{
    if (!m_services)
        return false;
    const AuthState& state = m_services->get<FirebaseAuthNotifier>().state();
    return state.requiresShopSetup && !state.isShopSetupComplete;
}

int EmailVerificationScreenModel::resendSeconds() const
{
    return m_resendWait ? m_resendWait->secondsLeft() : 0;
}

void EmailVerificationScreenModel::send()
{
    IdentityService* identity = m_services ? m_services->get<FirebaseAuthNotifier>().identity() : nullptr;
    if (!identity || !identity->currentUser() || m_sending)
        return;
    m_sending = true;
    // The pause starts before the request, so resend is held back while it runs; a failure cancels
    // the pause and the user can retry at once.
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
    // Without services the seconds are 0, and send itself then stops.
    if (resendSeconds() > 0)
        return;
    send();
}

void EmailVerificationScreenModel::checkVerified()
{
    if (!m_services || m_checking)
        return;
    m_checking = true;
    emit changed();
    FirebaseAuthNotifier& auth = m_services->get<FirebaseAuthNotifier>();
    run(auth.refreshVerificationStatus(), [this](bool isVerified) {
        m_checking = false;
        emit changed();
        // False is an answer, not a failure, so it gets its own text; errors go to the second
        // callback.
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
