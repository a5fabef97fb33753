/*
 * Runs the start routine and turns its outcome into the screen and texts that QML binds to. The
 * constructor starts the first attempt, and a retry resets the state and starts another through
 * the same path. Each attempt carries a generation number, and only the newest one may set the
 * outcome.
 */
#include "app/app_startup.h"
#include "app/engine_services.h"
#include "core/utils/error_text.h"

#include <QQmlEngine>
#include <QDebug>

namespace {

// The routine never throws; should it all the same, its error ends the attempt on the
// failure screen.
QCoro::Task<StartupOutcome> guarded(AppStartup::Routine routine)
{
    try {
        co_return co_await routine();
    } catch (const std::exception& error) {
        qCritical().noquote() << "app startup: initializing the application: " + errorText(std::current_exception());
        co_return StartupOutcome{StartupOutcome::Screen::Failed, {},
                                 QStringLiteral("Failed to start app: ") + errorFirstLine(std::current_exception())};
    }
}

AppStartup::Screen screenOf(StartupOutcome::Screen screen)
{
    switch (screen) {
    case StartupOutcome::Screen::Root:
        return AppStartup::Screen::Root;
    case StartupOutcome::Screen::Maintenance:
        return AppStartup::Screen::Maintenance;
    case StartupOutcome::Screen::ForceUpdate:
        return AppStartup::Screen::ForceUpdate;
    // A start that is ending the program has no screen of its own, so the splash stays up.
    case StartupOutcome::Screen::Ending:
        return AppStartup::Screen::Splash;
    case StartupOutcome::Screen::Failed:
        break;
    }
    return AppStartup::Screen::Failed;
}

}

AppStartup::AppStartup(Routine routine, QObject* parent)
    : QObject(parent), m_routine(std::move(routine))
{
    start();
}

AppStartup* AppStartup::create(QQmlEngine* engine, QJSEngine*)
{
    EngineServices* services = EngineServices::of(engine);
    Q_ASSERT(services && services->startup);
    // Without this the QML engine would take ownership of the singleton and delete an object that
    // C++ code made.
    QJSEngine::setObjectOwnership(services->startup, QJSEngine::CppOwnership);
    return services->startup;
}

void AppStartup::start()
{
    // The first attempt gets 1 and a retry 2; an outcome that still carries 1 is then dropped.
    const int generation = ++m_generation;
    QCoro::connect(guarded(m_routine), this, [this, generation](const StartupOutcome& outcome) {
        if (generation == m_generation)
            finish(outcome);
    });
}

void AppStartup::finish(const StartupOutcome& outcome)
{
    m_outcome = outcome;
    m_screen = screenOf(outcome.screen);
    emit changed();
}

void AppStartup::retry()
{
    // The splash means an attempt is running or the program is ending, so a retry is ignored.
    if (m_screen == Screen::Splash)
        return;
    m_message = QStringLiteral("Retrying...");
    m_screen = Screen::Splash;
    m_outcome = {};
    emit changed();
    start();
}
