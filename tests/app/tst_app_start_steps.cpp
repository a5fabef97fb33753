// The start with the steps the program runs it with: the cloud client that cannot be opened
// ends it on the failure screen (and a retry opens it), and behind a gate nobody is signed in
// and nothing is written, while the start that passes the gates starts the sign-in state.
#include "fake_remote_config.h"
#include "features/auth/auth_session.h"

#include "app/app_start_steps.h"
#include "core/config/remote_config_state.h"
#include "app/startup_sequence.h"
#include "core/data/db/database_error.h"
#include "core/platform/cloud_database_source.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "support/task_probe.h"
#include "core/data/app_database.h"

#include <QTest>

using namespace std::chrono_literals;
using Screen = StartupOutcome::Screen;

namespace {

// The database plugin over a data folder: it opens the client or names why it cannot.
class FolderCloudSource final : public CloudDatabaseSource
{
public:
    explicit FolderCloudSource(std::shared_ptr<DatabaseEngine> client) : m_client(std::move(client)) {}

    // The call is counted before it can throw, so a failed attempt counts as well. The message has
    // a second line on purpose: the failure screen is expected to show the first one alone.
    std::shared_ptr<DatabaseEngine> database() override
    {
        ++opens;
        if (!writable)
            throw DatabaseError(DatabaseError::Kind::Unavailable,
                                QStringLiteral("Cannot make the folder /srv/locked/local_cloud\nsecond line"));
        return m_client;
    }

    // Refuses at first, so a test that needs the start to get past the database sets this before
    // run().
    bool writable = false;
    int opens = 0;

private:
    std::shared_ptr<DatabaseEngine> m_client;
};

// One program start over a given session: a registry with the two plugins the test controls, and
// the sequence built on the real start steps.
struct Start
{
    explicit Start(AuthSession& session, bool maintenance = false)
    {
        auto cloud = std::make_unique<FolderCloudSource>(session.cloud);
        // Kept before the ownership moves to the registry, so that a test can still change and
        // count the source; the pointer is good for as long as the registry holds the plugin.
        source = cloud.get();
        platform.registerPlugin(PluginNames::cloudDatabase, std::move(cloud));
        auto remote = std::make_unique<FakeRemoteConfig>();
        // The flag is set before the sequence is built, as text, in the values the fake already
        // holds as active.
        if (maintenance)
            remote->active.insert(QStringLiteral("maintenance_mode"), QStringLiteral("true"));
        platform.registerPlugin(PluginNames::remoteConfig, std::move(remote));
        // The callback captures this object to count its calls, so a Start has to stay where it
        // was built.
        sequence = std::make_unique<StartupSequence>(
            session.clock, AppStartSteps::make(*session.context, platform, nullptr, [this] { ++opened; }),
            std::make_shared<RemoteConfigState>());
    }

    // Gives the task up to 20 rounds of settling and stops as soon as it is done. Each call runs
    // the same sequence from the beginning, so calling it twice on one Start is the retry.
    StartupOutcome run(AuthSession& session)
    {
        TaskProbe<StartupOutcome> probe(sequence->run());
        for (int round = 0; round < 20 && !probe.isDone(); ++round)
            session.settle();
        return probe.isDone() ? probe.value() : StartupOutcome{Screen::Root, {}, QStringLiteral("did not finish")};
    }

    // Declared before the sequence, whose steps are made from it, and so destroyed after it.
    PlatformRegistry platform;
    FolderCloudSource* source = nullptr;
    std::unique_ptr<StartupSequence> sequence;
    int opened = 0;
};

}

class TestAppStartSteps : public QObject
{
    Q_OBJECT
private slots:
    void cloudThatCannotOpenFailsTheStart()
    {
        AuthSession session;
        // Built this way the session has no valid cloud database yet, so the start's own step has
        // to bring it, as the checks after the failure and after the retry show.
        session.build(false);
        Start start(session);

        const StartupOutcome failed = start.run(session);
        QCOMPARE(int(failed.screen), int(Screen::Failed));
        // The text is a fixed opening and the first line of the error; the second line is dropped.
        QCOMPARE(failed.errorText, QStringLiteral("Failed to start app: Cannot make the folder /srv/locked/local_cloud"));
        QVERIFY(!session.context->database().cloudDatabase().isValid());
        // The failure ends the run before the later steps: the callback has not been called and
        // the preferences are not there.
        QCOMPARE(start.opened, 0);
        QVERIFY(!session.context->offlineStorage().preferences());

        // The retry runs the whole start again and opens the client once it can.
        start.source->writable = true;
        const StartupOutcome root = start.run(session);
        QCOMPARE(int(root.screen), int(Screen::Root));
        QVERIFY(session.context->database().cloudDatabase().isValid());
        QCOMPARE(start.opened, 1);
        // Two calls: the one that threw and the one made by the retry.
        QCOMPARE(start.source->opens, 2);
    }

    void nothingSignsInBehindTheMaintenanceGate()
    {
        AuthSession session;
        session.identity.setCurrentUser(identityUser(QStringLiteral("newowner"), QStringLiteral("new@shop.in")));
        session.build();
        Start start(session, true);
        start.source->writable = true;

        QCOMPARE(int(start.run(session).screen), int(Screen::Maintenance));
        // Twenty seconds on the session's clock give a sign-in that had been set off by mistake
        // the time to show itself. The state still loading means that none has begun.
        session.advance(20s);
        QVERIFY(session.state().isLoading);
        QVERIFY(!session.read(QStringLiteral("users/newowner")));
        QVERIFY(!session.context->offlineStorage().preferences());
        QCOMPARE(start.opened, 0);
    }

    void passingTheGatesStartsTheSignInState()
    {
        AuthSession session;
        session.identity.setCurrentUser(identityUser(QStringLiteral("newowner"), QStringLiteral("new@shop.in")));
        session.build();
        Start start(session);
        start.source->writable = true;

        QCOMPARE(int(start.run(session).screen), int(Screen::Root));
        QCOMPARE(start.opened, 1);
        QVERIFY(session.context->offlineStorage().preferences());
        // The start can finish while the sign-in is still loading, so the test gives it up to ten
        // more rounds.
        for (int round = 0; round < 10 && session.state().isLoading; ++round)
            session.settle();
        QVERIFY(!session.state().isLoading);
        QVERIFY(session.state().isLoggedIn);
        // The test stores no record for this user, so one found here was written during the
        // sign-in. The maintenance test checks the same path for the opposite.
        QVERIFY(session.read(QStringLiteral("users/newowner")));
    }
};

QTEST_GUILESS_MAIN(TestAppStartSteps)
#include "tst_app_start_steps.moc"
