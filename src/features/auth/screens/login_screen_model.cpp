/*
 * Turns the sign-in notifier's state and a few local flags into the one page the screen shows.
 * User actions set a busy flag, clear the old error and start a task on the notifier; the task's
 * end just drops the flag, since success or failure is read from the notifier's state. Every state
 * change passes through onStateChanged, which refreshes the status and may start the demo.
 */
#include "features/auth/screens/login_screen_model.h"

#include "core/modules/service_set.h"
#include "core/config/deployment_settings.h"
#include "features/auth/providers/firebase_auth_notifier.h"

#include <QRegularExpression>
#include <QTimer>

LoginScreenModel::LoginScreenModel(QObject* parent) : ScreenModel(parent) {}

LoginScreenModel::LoginScreenModel(const ServiceSet& services, bool demoEntry, QObject* parent)
    : ScreenModel(parent), m_demoEntry(demoEntry)
{
    attachTo(&services);
}

void LoginScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Ready);
        return;
    }
    m_services = services;
    m_auth = &services->get<FirebaseAuthNotifier>();
    connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &LoginScreenModel::onStateChanged);
    // Run once by hand, because a state that has already settled may send no further signal and
    // the demo would then never start.
    onStateChanged();
}

// May be set before or after the services are attached; once they are, switching it on can start
// the demo straight away.
void LoginScreenModel::setDemoEntry(bool demoEntry)
{
    if (m_demoEntry == demoEntry)
        return;
    m_demoEntry = demoEntry;
    refresh();
    if (m_auth)
        onStateChanged();
}

void LoginScreenModel::refresh()
{
    const QString error = shownError();
    setStatus(error.isEmpty() ? Status::Ready : Status::Failed, error);
    emit changed();
}

void LoginScreenModel::onStateChanged()
{
    refresh();
    // The first settled state starts the demo once, after the current frame.
    if (m_demoEntry && !m_autoStartDone && m_auth && !m_auth->state().isLoading) {
        // Set before the call is queued, so another state change arriving before the timer fires
        // cannot queue a second start.
        m_autoStartDone = true;
        QTimer::singleShot(0, this, [this] { startDemo(); });
    }
}

bool LoginScreenModel::authLoading() const
{
    return m_auth && m_auth->state().isLoading;
}

QString LoginScreenModel::shownError() const
{
    if (!m_auth)
        return {};
    const QString error = m_auth->state().error.value_or(QString());
    // Hides an error left by an earlier operation until the demo has been tried and has finished;
    // otherwise the page would open on DemoError instead of OpeningDemo.
    if (m_demoEntry && (!m_demoAttempted || m_busy || m_auth->state().isLoading))
        return {};
    return error;
}

QString LoginScreenModel::handoffAddress() const
{
    return m_auth ? m_auth->state().desktopLoginUrl.value_or(QString()) : QString();
}

QString LoginScreenModel::handoffLinkCode() const
{
    return m_auth ? m_auth->state().desktopLinkCode.value_or(QString()) : QString();
}

// The order of the tests is the priority. The demo variant never reaches the other pages, an open
// reset page covers a running hand-off, and a hand-off address wins over the busy flags, so Google
// sign-in moves from SigningIn to Handoff once the address appears.
LoginScreenModel::Page LoginScreenModel::page() const
{
    if (m_demoEntry)
        return shownError().isEmpty() ? Page::OpeningDemo : Page::DemoError;
    if (m_resetPageShown)
        return Page::ResetPage;
    if (!handoffAddress().isEmpty())
        return Page::Handoff;
    if (m_busy || m_googleBusy)
        return Page::SigningIn;
    return Page::Form;
}

QString LoginScreenModel::resetAddress() const
{
    const QString host = m_services ? m_services->get<const DeploymentSettings>().webAppHost : QString();
    return host + QStringLiteral("/app/#/forgot-password");
}

QString LoginScreenModel::validateEmail(const QString& email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Email is required");
    static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    if (!pattern.match(trimmed).hasMatch())
        return QStringLiteral("Enter a valid email");
    return {};
}

QString LoginScreenModel::validatePassword(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("Password is required");
    // The password is not trimmed, so spaces count: five characters are refused, six pass.
    if (password.size() < 6)
        return QStringLiteral("Password must be at least 6 characters");
    return {};
}

void LoginScreenModel::signIn(const QString& email, const QString& password)
{
    // Both fields are checked before returning, so both messages can show after one submit.
    m_emailError = validateEmail(email);
    m_passwordError = validatePassword(password);
    refresh();
    if (!m_auth || !m_emailError.isEmpty() || !m_passwordError.isEmpty())
        return;
    m_busy = true;
    m_auth->clearError();
    refresh();
    // The result is ignored because the notifier's state carries it; both endings must clear the
    // flag or the page would stay on SigningIn.
    run(m_auth->signIn(email.trimmed(), password), [this](bool) {
        m_busy = false;
        refresh();
    }, [this](const QString&) {
        m_busy = false;
        refresh();
    });
}

void LoginScreenModel::signInWithGoogle()
{
    if (!m_auth)
        return;
    m_googleBusy = true;
    m_auth->clearError();
    refresh();
    const auto done = [this] {
        m_googleBusy = false;
        refresh();
    };
    run(m_auth->signInDesktop(), [done](bool) { done(); }, [done](const QString&) { done(); });
}

// Sets no busy flag: the form stays until the notifier's state gives a hand-off address.
void LoginScreenModel::registerAccount()
{
    if (m_auth)
        run(m_auth->signInDesktop(false, true), [](bool) {}, [](const QString&) {});
}

void LoginScreenModel::startDemo()
{
    if (!m_auth)
        return;
    m_busy = true;
    // From here on shownError may report a failure, though it stays hidden until the busy flag
    // drops. Calling this again retries the demo, as the once-only flag guards just the automatic
    // start.
    m_demoAttempted = true;
    refresh();
    const auto done = [this] {
        m_busy = false;
        refresh();
    };
    run(m_auth->startDemoModeForHotelSelection(), done, [done](const QString&) { done(); });
}

void LoginScreenModel::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit changed();
}

void LoginScreenModel::showResetPage()
{
    m_resetPageShown = true;
    emit changed();
}

void LoginScreenModel::closeResetPage()
{
    m_resetPageShown = false;
    emit changed();
}

void LoginScreenModel::cancelHandoff()
{
    if (m_auth)
        m_auth->cancelDesktopAuth();
}
