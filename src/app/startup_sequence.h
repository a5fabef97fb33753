#pragma once
#include "app/remote_switches.h"
#include "app/safe_init.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class Clock;
class RemoteConfig;
struct RemoteConfigState;

// What the start shows once it has run.
struct StartupOutcome
{
    // Ending: a staged update's installer runs and the program is closing for it.
    enum class Screen { Root, Maintenance, ForceUpdate, Failed, Ending };
    Screen screen = Screen::Root;
    RemoteGate gate;
    QString errorText; // for Failed: "Failed to start app: " and the first line of the error
};

struct PackageInfo
{
    QString version;
    int buildNumber = 0;
};

// The services the start brings up, as the composition root hands them over. A step whose
// service is not part of this build is left empty and skipped.
struct StartupSteps
{
    using Action = SafeInit::Action;

    Action startCloud;                           // the cloud client; throws when it cannot start
    Action analytics;
    std::function<QCoro::Task<PackageInfo>()> packageInfo;
    std::function<void()> initializeErrorHandler;
    RemoteConfig* remoteConfig = nullptr;
    Action persistence;                          // the database's offline persistence
    Action offlineStorage;                       // the settings store
    std::function<void()> afterOfflineStorage;   // pre-start crashes to the error log, start mark
    // Installs a staged update before any page shows; true when the program ends for it.
    std::function<QCoro::Task<bool>()> stagedUpdate;
    QList<QPair<QString, Action>> services;      // started together, not awaited
    QList<Action> background;                    // update check, clean-up, activity stamp

    SafeInit::WarningLog logWarning;             // failures of start steps, as warnings
    std::function<void(const std::exception&)> reportError; // once the cloud is ready
};

// The start routine: each run repeats every step; the cloud-ready flag stays set once a run
// has reached it. Never throws.
class StartupSequence
{
public:
    // Shares the run's remote values with whoever reads them: a run may outlive its window.
    StartupSequence(Clock& clock, StartupSteps steps, std::shared_ptr<RemoteConfigState> remoteState);

    QCoro::Task<StartupOutcome> run();

    bool cloudReady() const { return m_cloudReady; }
    const PackageInfo& packageInfo() const { return m_packageInfo; }

private:
    QCoro::Task<> readPackageInfo();

    Clock& m_clock;
    StartupSteps m_steps;
    std::shared_ptr<RemoteConfigState> m_remoteState;
    bool m_cloudReady = false;
    PackageInfo m_packageInfo;
};
