#include "app/startup_sequence.h"
#include "core/config/remote_config_state.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/utils/error_text.h"

#include <QDebug>

namespace {

QCoro::Task<> nothingToDo()
{
    co_return;
}

}

StartupSequence::StartupSequence(Clock& clock, StartupSteps steps, std::shared_ptr<RemoteConfigState> remoteState)
    : m_clock(clock), m_steps(std::move(steps)), m_remoteState(std::move(remoteState))
{
}

QCoro::Task<> StartupSequence::readPackageInfo()
{
    PackageInfo info;
    if (m_steps.packageInfo)
        info = co_await m_steps.packageInfo();
    m_packageInfo = info;
    m_remoteState->currentVersion = info.version;
    qInfo().noquote() << QStringLiteral("📱 App version: v%1+%2").arg(info.version).arg(info.buildNumber);
}

QCoro::Task<StartupOutcome> StartupSequence::run()
{
    const SafeInit safeInit{m_clock, m_steps.logWarning};
    try {
        if (m_steps.startCloud)
            co_await m_steps.startCloud();

        QCoro::Task<> analytics = safeInit(QStringLiteral("Analytics"), m_steps.analytics ? m_steps.analytics : &nothingToDo);
        QCoro::Task<> package = safeInit(QStringLiteral("PackageInfo"), [this] { return readPackageInfo(); });
        co_await analytics;
        co_await package;

        m_cloudReady = true;
        if (m_steps.initializeErrorHandler)
            m_steps.initializeErrorHandler();

        const RemoteGate gate = co_await runRemoteSwitches(m_steps.remoteConfig, *m_remoteState, m_steps.logWarning);
        if (gate.kind == RemoteGate::Kind::Maintenance)
            co_return StartupOutcome{StartupOutcome::Screen::Maintenance, gate, {}};
        if (gate.kind == RemoteGate::Kind::ForceUpdate)
            co_return StartupOutcome{StartupOutcome::Screen::ForceUpdate, gate, {}};

        if (m_steps.persistence) {
            try {
                co_await withTimeout(m_steps.persistence(), std::chrono::seconds(10), m_clock);
            } catch (const TimeoutError&) {
                qInfo().noquote() << "⚠️ Firestore persistence timed out — continuing without it";
            } catch (...) {
                // The persistence step reports its own failures.
            }
        }

        if (m_steps.offlineStorage)
            co_await safeInit(QStringLiteral("OfflineStorage"), m_steps.offlineStorage);
        if (m_steps.afterOfflineStorage)
            m_steps.afterOfflineStorage();

        if (m_steps.stagedUpdate) {
            const bool ending = co_await m_steps.stagedUpdate();
            if (ending)
                co_return StartupOutcome{StartupOutcome::Screen::Ending, gate, {}};
        }

        for (const auto& [name, action] : m_steps.services)
            safeInit(name, action);
        for (const StartupSteps::Action& action : m_steps.background)
            action();

        co_return StartupOutcome{StartupOutcome::Screen::Root, gate, {}};
    } catch (const std::exception& error) {
        const QString text = errorText(std::current_exception());
        qInfo().noquote() << "❌ App initialization failed: " + text;
        qInfo().noquote() << "Stack: (no stack trace in this build)";
        if (m_cloudReady && m_steps.reportError)
            m_steps.reportError(error);
        co_return StartupOutcome{StartupOutcome::Screen::Failed, {},
                                 QStringLiteral("Failed to start app: ") + errorFirstLine(std::current_exception())};
    }
}
