/*
 * Drives the bar shown during a demo: whether it is visible, its exit, register and reset actions,
 * and a short message that clears itself. follow() ties the model to a session and a clock. Each
 * action sets m_busy, awaits the session's task through outcomeOf(), and clears m_busy before it
 * reports the result.
 */
#include "features/auth/widgets/demo_mode_banner_model.h"

#include "core/async/clock_timer.h"
#include "core/modules/service_set.h"
#include "core/services/snack_bar_messenger.h"
#include "core/utils/error_text.h"
#include "core/utils/uncaught_errors.h"
#include "features/auth/services/demo_session.h"
#include "core/utils/clock.h"

#include <QCoroTask>

namespace {

// How an exit or reset ended: its error as it was thrown, none when it succeeded.
struct Outcome
{
    std::exception_ptr error;
};

// Turns a thrown error into a value, so the callbacks below run after a failure too and can clear
// m_busy.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<> task)
{
    Outcome outcome;
    try {
        co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

}  // namespace

DemoModeBannerModel::DemoModeBannerModel(QObject* parent) : ScreenModel(parent)
{
}

DemoModeBannerModel::DemoModeBannerModel(DemoSession* session, Clock& clock, QObject* parent) : ScreenModel(parent)
{
    follow(session, clock);
}

DemoModeBannerModel::~DemoModeBannerModel() = default;

void DemoModeBannerModel::attach(const ServiceSet* services)
{
    // Without a clock nothing is followed and the bar stays hidden; without a session follow()
    // still runs, and shown() is false.
    if (Clock* clock = services ? services->find<Clock>() : nullptr)
        follow(services->find<DemoSession>(), *clock);
}

void DemoModeBannerModel::follow(DemoSession* session, Clock& clock)
{
    m_session = session;
    m_snackTimer = std::make_unique<ClockTimer>(clock, SnackBarMessage::standardDuration, ClockTimer::Mode::SingleShot);
    // An empty text is how a message is taken down, so the timer's end goes through the same path
    // as a new message.
    connect(m_snackTimer.get(), &ClockTimer::timeout, this, [this] { showSnack({}); });
    if (session)
        connect(session, &DemoSession::demoModeChanged, this, &DemoModeBannerModel::shownChanged);
    emit shownChanged();
}

bool DemoModeBannerModel::shown() const
{
    return m_session && m_session->isDemoMode();
}

void DemoModeBannerModel::exitDemo()
{
    endDemo(true);
}

// Ends the demo as exitDemo() does, but without emitting leftForLogin().
void DemoModeBannerModel::registerAccount()
{
    endDemo(false);
}

void DemoModeBannerModel::endDemo(bool thenLogin)
{
    if (!m_session || m_busy)
        return;
    setBusy(true);
    // `this` is the context object, so the callback is dropped if the bar is destroyed before the
    // exit finishes.
    QCoro::connect(outcomeOf(m_session->exitDemoMode()), this, [this, thenLogin](const Outcome& outcome) {
        setBusy(false);
        // The exit itself cannot be undone; a failure on its way out has no place on this bar.
        if (outcome.error)
            UncaughtErrors::report(outcome.error);
        // Emitted after a failed exit as well, so the user still gets to the login.
        if (thenLogin)
            emit leftForLogin();
    });
}

void DemoModeBannerModel::resetDemo()
{
    // shown() implies a followed session, and follow() also creates the snack timer that the
    // callback's showSnack() needs.
    if (!shown() || m_busy)
        return;
    setBusy(true);
    QCoro::connect(outcomeOf(m_session->resetDemoMode()), this, [this](const Outcome& outcome) {
        setBusy(false);
        // The error's first line, as a snack bar shows it.
        showSnack(!outcome.error ? QStringLiteral("Sample demo data restored.")
                                 : QStringLiteral("Demo reset failed: ")
                                       + errorFirstLine(outcome.error));
    });
}

void DemoModeBannerModel::setBusy(bool busy)
{
    // An unchanged value emits nothing, so bindings are not run again needlessly.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void DemoModeBannerModel::showSnack(const QString& text)
{
    m_snackText = text;
    emit snackTextChanged();
    // Clearing the text also stops the timer, leaving no later timeout to fire for a message
    // already gone.
    if (text.isEmpty())
        m_snackTimer->stop();
    else
        m_snackTimer->start();
}
