/*
 * Runs the app's start on a fake clock and checks which screen it ends on and which steps ran on
 * the way. A test fills StartupSteps with small coroutines, hands them to a StartupSequence
 * together with the clock and a RemoteConfigState, and usually reads the outcome through a
 * TaskProbe once the clock has moved. The step lambdas write into locals of the test, so skipped
 * steps, their order and repeated calls become visible. One test puts AppStartup on top of the
 * sequence to follow a failed start through its retry.
 */
#include "fake_remote_config.h"

#include "app/app_startup.h"
#include "core/config/remote_config_state.h"
#include "app/startup_sequence.h"
#include "core/async/delay.h"

#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Screen = StartupOutcome::Screen;

namespace {

// Takes the text by value so that the coroutine's frame owns it and does not depend on the
// caller's string.
QCoro::Task<PackageInfo> version(QString text)
{
    co_return PackageInfo{text, 7};
}

// Stands for a step that hangs: it ends only after 24 hours of fake time. The clock is held by
// reference and must outlive the task.
QCoro::Task<> never(Clock& clock)
{
    co_await delay(std::chrono::hours(24), clock);
}

}

class TestStartupSequence : public QObject
{
    Q_OBJECT
private slots:
    void gates_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("maintenance");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<int>("screen");
        // An empty maintenance or minimum column means that the key is not set remotely, so the
        // built-in defaults decide. This row and the next place the default minimum above 0.9 and
        // no higher than 2.0.32.
        QTest::newRow("defaults let 2.0 in") << "2.0.32" << "" << "" << int(Screen::Root);
        QTest::newRow("defaults stop 0.9") << "0.9" << "" << "" << int(Screen::ForceUpdate);
        QTest::newRow("maintenance") << "2.0.32" << "true" << "" << int(Screen::Maintenance);
        // Version 1.0.0 is below 3.0.0 and would give ForceUpdate by itself, so this row proves
        // that maintenance is decided first.
        QTest::newRow("maintenance before the version gate") << "1.0.0" << "true" << "3.0.0" << int(Screen::Maintenance);
        QTest::newRow("below the minimum") << "2.0.32" << "false" << "2.1.0" << int(Screen::ForceUpdate);
        // A minimum that is not made of plain numbers blocks nobody. Read by its leading numbers,
        // 2.1.0 would have stopped 2.0.32.
        QTest::newRow("minimum not a number") << "2.0.32" << "false" << "2.1.0-rc" << int(Screen::Root);
    }

    void gates()
    {
        QFETCH(QString, installed);
        QFETCH(QString, maintenance);
        QFETCH(QString, minimum);
        QFETCH(int, screen);
        FakeClock clock;
        FakeRemoteConfig remote;
        if (!maintenance.isEmpty())
            remote.active.insert("maintenance_mode", maintenance);
        if (!minimum.isEmpty())
            remote.active.insert("min_app_version", minimum);
        bool storageOpened = false;
        StartupSteps steps;
        steps.packageInfo = [installed] { return version(installed); };
        steps.remoteConfig = &remote;
        // Captures a local by reference, so storageOpened has to stay alive until the run has
        // ended.
        steps.offlineStorage = [&storageOpened]() -> QCoro::Task<> { storageOpened = true; co_return; };
        auto state = std::make_shared<RemoteConfigState>();
        StartupSequence sequence(clock, steps, state);
        TaskProbe<StartupOutcome> run(sequence.run());
        clock.runDue();
        QVERIFY(run.isDone());
        QCOMPARE(int(run.value().screen), screen);
        QCOMPARE(run.value().gate.installedVersion, installed);
        // A gate ends the start: the settings store is not opened.
        QCOMPARE(storageOpened, screen == int(Screen::Root));
        // One run fetches the remote values once, whichever screen it ends on.
        QCOMPARE(remote.fetches, 1);
        // No startCloud step is set, and the cloud still counts as ready, even when a gate has
        // ended the start.
        QVERIFY(sequence.cloudReady());
    }

    void hangingStepCostsFifteenSeconds()
    {
        FakeClock clock;
        FakeRemoteConfig remote;
        StartupSteps steps;
        steps.remoteConfig = &remote;
        steps.packageInfo = [&clock]() -> QCoro::Task<PackageInfo> {
            co_await never(clock);
            co_return PackageInfo{};
        };
        auto state = std::make_shared<RemoteConfigState>();
        StartupSequence sequence(clock, steps, state);
        // An expected message that never arrives fails the test, so this line also checks that the
        // timeout is logged.
        QTest::ignoreMessage(QtInfoMsg, "⚠️ PackageInfo init timed out after 15s — continuing without it");
        TaskProbe<StartupOutcome> run(sequence.run());
        // Stops one millisecond short of the 15 second limit: at 14999 ms the start still waits,
        // at 15000 ms it gives up on the step.
        clock.advance(14999ms);
        QVERIFY(!run.isDone());
        clock.advance(1ms);
        QVERIFY(run.isDone());
        // No version was delivered, and the version gate lets the start through instead of asking
        // for an update.
        QCOMPARE(run.value().screen, Screen::Root);
        // The hung step ends too, so nothing of the start waits on past the test.
        clock.advance(std::chrono::hours(24));
    }

    void failingStepIsLoggedAndTheStartGoesOn()
    {
        FakeClock clock;
        FakeRemoteConfig remote;
        QStringList warnings;
        StartupSteps steps;
        steps.remoteConfig = &remote;
        // The co_return after the throw is never reached but makes the lambda a coroutine, so the
        // exception is kept in the task and surfaces when it is awaited. Without it the lambda
        // would be a plain function that throws straight out of the call.
        steps.analytics = []() -> QCoro::Task<> { throw std::runtime_error("no analytics"); co_return; };
        steps.logWarning = [&warnings](const std::exception& e, const QString& context) {
            warnings << context + ": " + QString::fromUtf8(e.what());
        };
        StartupSequence sequence(clock, steps, std::make_shared<RemoteConfigState>());
        QTest::ignoreMessage(QtInfoMsg, "⚠️ Analytics init failed (non-fatal): no analytics");
        TaskProbe<StartupOutcome> run(sequence.run());
        clock.runDue();
        QCOMPARE(run.value().screen, Screen::Root);
        // The whole list is compared, so the failure has to be logged exactly once and nothing
        // else may be.
        QCOMPARE(warnings, QStringList{"Analytics init: no analytics"});
    }

    void failedCloudStartShowsRetryWhichStartsAgain()
    {
        FakeClock clock;
        FakeRemoteConfig remote;
        int cloudStarts = 0;
        StartupSteps steps;
        steps.remoteConfig = &remote;
        steps.startCloud = [&cloudStarts]() -> QCoro::Task<> {
            // Only the first call fails. The second line of the text is there to show that
            // errorText keeps just the first: the expected message below ends at "cloud
            // unreachable".
            if (++cloudStarts == 1)
                throw std::runtime_error("cloud unreachable\nsecond line");
            co_return;
        };
        // Shared between the test and the routine of AppStartup, so the retry runs this same
        // sequence a second time and cloudReady() can be read from outside.
        auto sequence = std::make_shared<StartupSequence>(clock, steps, std::make_shared<RemoteConfigState>());
        AppStartup startup([sequence] { return sequence->run(); });
        QCOMPARE(startup.message(), QStringLiteral("Starting..."));
        QTRY_COMPARE(startup.screen(), AppStartup::Screen::Failed);
        QCOMPARE(startup.errorText(), QStringLiteral("Failed to start app: cloud unreachable"));
        QVERIFY(!sequence->cloudReady());

        QList<QPair<AppStartup::Screen, QString>> shown;
        // Records the state at each change. The splash of a retry may be gone by the time the test
        // could poll for it, so its message is taken from the first entry.
        connect(&startup, &AppStartup::changed, this, [&] { shown.append({startup.screen(), startup.message()}); });
        startup.retry();
        // Checked without running the event loop, so retry() has to announce the splash before it
        // returns.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().first, AppStartup::Screen::Splash);
        QCOMPARE(shown.first().second, QStringLiteral("Retrying..."));
        QTRY_COMPARE(startup.screen(), AppStartup::Screen::Root);
        QCOMPARE(cloudStarts, 2);
    }

    void remoteValuesHeldForTheRun()
    {
        FakeClock clock;
        FakeRemoteConfig remote;
        // The empty merchant_upi_id is the case to watch: an empty remote value must not overwrite
        // the "shop@upi" already held in the state.
        remote.active = {{"latest_version", "2.1.0"}, {"announcement", "Diwali offer"}, {"merchant_upi_id", ""}};
        StartupSteps steps;
        steps.remoteConfig = &remote;
        steps.packageInfo = [] { return version("2.0.32"); };
        auto state = std::make_shared<RemoteConfigState>();
        state->merchantUpiId = "shop@upi";
        StartupSequence sequence(clock, steps, state);
        TaskProbe<StartupOutcome> run(sequence.run());
        clock.runDue();
        QCOMPARE(state->announcement, QStringLiteral("Diwali offer"));
        QVERIFY(state->hasNewerVersion());
        QCOMPARE(state->merchantUpiId, QStringLiteral("shop@upi"));
    }

    void unreachableRemoteConfigKeepsGatesOpen()
    {
        FakeClock clock;
        StartupSteps steps;
        // The gates test stops 0.9 on the defaults, so 0.1 would be stopped too if they applied.
        // With remoteConfig left unset the gates are not applied at all, and the start goes on to
        // Root.
        steps.packageInfo = [] { return version("0.1"); };
        StartupSequence sequence(clock, steps, std::make_shared<RemoteConfigState>());
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^⚠️ Remote Config initialization failed: .*"));
        TaskProbe<StartupOutcome> run(sequence.run());
        clock.runDue();
        QCOMPARE(run.value().screen, Screen::Root);
    }

    void aStagedUpdateInstallsBeforeTheRootMounts_data()
    {
        QTest::addColumn<bool>("installing");
        QTest::newRow("installer started") << true;
        QTest::newRow("nothing staged") << false;
    }
    void aStagedUpdateInstallsBeforeTheRootMounts()
    {
        QFETCH(bool, installing);
        FakeClock clock;
        FakeRemoteConfig remote;
        QStringList order;
        StartupSteps steps;
        steps.remoteConfig = &remote;
        steps.offlineStorage = [&order]() -> QCoro::Task<> { order << "settings"; co_return; };
        // The result decides how the start goes on: true ends it with Screen::Ending, false lets
        // the later steps run.
        steps.stagedUpdate = [&order, installing]() -> QCoro::Task<bool> {
            order << "staged update";
            co_return bool(installing);
        };
        steps.services.append({"Sync", [&order]() -> QCoro::Task<> { order << "services"; co_return; }});
        steps.background.append([&order]() -> QCoro::Task<> { order << "update check"; co_return; });
        StartupSequence sequence(clock, steps, std::make_shared<RemoteConfigState>());
        TaskProbe<StartupOutcome> run(sequence.run());
        clock.runDue();
        QCOMPARE(run.value().screen, installing ? Screen::Ending : Screen::Root);
        // When the installer has started, neither the services nor the background work may begin.
        // Otherwise the services come first and the background work after them.
        QCOMPARE(order, installing ? QStringList({"settings", "staged update"})
                                   : QStringList({"settings", "staged update", "services", "update check"}));
    }
};

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startup_sequence.moc"
