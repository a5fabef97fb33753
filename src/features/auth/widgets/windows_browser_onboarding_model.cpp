/*
 * Drives the browser hand-off panel from the auth notifier's state. Address, link code and page
 * are read from that state when asked for; the model itself keeps only the registration choice and
 * a flag for a start in progress. Each stateChanged runs refresh(), which turns the error into the
 * status and has QML read everything again.
 */
#include "features/auth/widgets/windows_browser_onboarding_model.h"

#include "core/modules/service_set.h"
#include "features/auth/providers/firebase_auth_notifier.h"

WindowsBrowserOnboardingModel::WindowsBrowserOnboardingModel(QObject* parent) : ScreenModel(parent) {}

WindowsBrowserOnboardingModel::WindowsBrowserOnboardingModel(const ServiceSet& services, bool registration, QObject* parent)
    : ScreenModel(parent), m_registration(registration)
{
    attachTo(&services);
}

void WindowsBrowserOnboardingModel::attach(const ServiceSet* services)
{
    if (services) {
        m_auth = &services->get<FirebaseAuthNotifier>();
        connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &WindowsBrowserOnboardingModel::refresh);
    }
    refresh();
}

void WindowsBrowserOnboardingModel::setRegistration(bool registration)
{
    if (m_registration == registration)
        return;
    m_registration = registration;
    emit changed();
}

void WindowsBrowserOnboardingModel::refresh()
{
    // A missing error and an empty one both mean Ready.
    const QString error = m_auth ? m_auth->state().error.value_or(QString()) : QString();
    setStatus(error.isEmpty() ? Status::Ready : Status::Failed, error);
    emit changed();
}

QString WindowsBrowserOnboardingModel::handoffAddress() const
{
    return m_auth ? m_auth->state().desktopLoginUrl.value_or(QString()) : QString();
}

QString WindowsBrowserOnboardingModel::handoffLinkCode() const
{
    return m_auth ? m_auth->state().desktopLinkCode.value_or(QString()) : QString();
}

WindowsBrowserOnboardingModel::Page WindowsBrowserOnboardingModel::page() const
{
    // The address wins over m_starting, so Waiting shows even while the sign-in call is still
    // running.
    if (!handoffAddress().isEmpty())
        return Page::Waiting;
    return m_starting ? Page::Starting : Page::Choice;
}

void WindowsBrowserOnboardingModel::continueInChrome()
{
    if (!m_auth || m_starting)
        return;
    // Set before refresh(), so page() already answers Starting when changed is emitted; it also
    // makes a second press do nothing.
    m_starting = true;
    refresh();
    const auto done = [this] {
        m_starting = false;
        refresh();
    };
    // The two arguments are opposites: (false, true) for a registration, (true, false) otherwise.
    // Either outcome just clears the flag.
    run(m_auth->signInDesktop(!m_registration, m_registration), [done](bool) { done(); },
        [done](const QString&) { done(); });
}

void WindowsBrowserOnboardingModel::cancel()
{
    if (m_auth)
        m_auth->cancelDesktopAuth();
}

void WindowsBrowserOnboardingModel::signOut()
{
    if (m_auth)
        run(m_auth->signOut(), [] {}, [](const QString&) {});
}
