#include "new_user_machine.h"
#include "operator_deployment.h"
#include "quick_items.h"
#include "running_app.h"

#include "plugins/database/embedded_cloud_database.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "core/utils/clock.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "router/router.h"
#include "support/database_test_support.h"
#include "support/operator_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

namespace {
namespace Fixture = OperatorFixture;

// No shown button draws an icon's name or prints its text in another case than written.
QStringList misdrawnButtons(RunningApp& app)
{
    return buttonsSpellingIcons(app.view()->contentItem()) + buttonsChangingCase(app.view()->contentItem());
}

// Under the shot tool the window takes the width it is asked for and stays up for the picture.
void picture(RunningApp& app, const char* step)
{
    if (qgetenv("SHOT_AT") != step)
        return;
    if (const int width = qEnvironmentVariableIntValue("SHOT_WIDTH"); width > 0)
        app.view()->resize(width, app.view()->height());
    lingerForPicture(step);
}

// A program starts with the last run's user still signed in: that one signs out first.
void signOutTheLastRun(RunningApp& app)
{
    Router& router = app.router();
    if (!QTest::qWaitFor([&] { return router.location() == QStringLiteral("/login"); }, 10000))
        awaitTask(app.context()->auth().signOut());
}

// The primary owner's program beside the one whose cloud it joins by the code `argv[2]`: it
// adds the address `argv[3]` from "Manage Admins" and prints "added" once the list counts it.
int runOwnerMachine(int argc, char* argv[])
{
    const QString added = QString::fromLocal8Bit(argv[3]);
    return runJoinedOperatorOn(argc, argv, QStringLiteral("adminNav_ManageAdmins"), QStringLiteral("/super-admin/manage-admins"),
                               [&added](RunningApp& app) {
        QQuickItem* count = nullptr;
        if (!QTest::qWaitFor([&] { return (count = shownItem(app.view(), QStringLiteral("adminCount")))
                                          && shownItem(app.view(), QStringLiteral("adminCard")); }, 20000))
            return 10;
        const QString before = count->property("text").toString();
        if (!pressItem(app.view(), QStringLiteral("addAdminButton")))
            return 11;
        QQuickItem* field = shownItem(app.view(), QStringLiteral("adminEmailField"));
        if (!field)
            return 12;
        field->setProperty("text", added);
        if (!pressItem(app.view(), QStringLiteral("confirmAddAdmin"))
            || !QTest::qWaitFor([&] { return count->property("text").toString() != before; }, 20000))
            return 13;
        std::printf("added\n");
        std::fflush(stdout);
        awaitTask(app.context()->auth().signOut());
        return QTest::qWaitFor([&] { return app.router().location() == QStringLiteral("/login"); }, 20000) ? 0 : 14;
    });
}
}

// The program on the operator fixture's data folder: the deployment's operator signs in at
// the sign-in screen and lands on the console, walks it from its side bar and adds an operator;
// a store user is kept out; the added operator passes in the next program, and in a program
// running beside the owner's at its next read of the list.
class TestOperatorConsoleApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeOperatorDeployment();
        Fixture::fillFolder(EmbeddedCloudDatabase::defaultDataFolder(), Clock::system().now());
    }

    // Off the list, a store user and the one the primary owner is about to add both land on the
    // store list when they open the console.
    void aUserOffTheListIsKeptOut_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("a store user") << Fixture::storeUser;
        QTest::newRow("not yet added") << Fixture::newcomer;
    }
    void aUserOffTheListIsKeptOut()
    {
        QFETCH(QString, email);
        RunningApp app;
        QVERIFY(app.start());
        Router& router = app.router();
        signOutTheLastRun(app);
        signInAtLogin(app, email);
        QTRY_VERIFY_WITH_TIMEOUT(router.location() != QStringLiteral("/login")
                                     && router.location() != QStringLiteral("/loading"), 20000);
        router.go(QStringLiteral("/super-admin"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/hotels"), 20000);
        awaitTask(app.context()->auth().signOut());
        // The store list's reads and writes end before the program does.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QTest::qWait(2000);
    }

    void theOperatorWalksTheConsole()
    {
        RunningApp app;
        QVERIFY(app.start());
        signOutTheLastRun(app);
        signInAtLogin(app, Fixture::deploymentOperator);
        Router& router = app.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin"), 20000);
        QVERIFY(shownItem(app.view(), QStringLiteral("adminSideBar")));
        // The fixture's figures: every account of "users" (the operator's own profile too)
        // counted at the first look.
        QuerySpec accounts;
        accounts.path = QStringLiteral("users");
        const qint64 counted = awaitTask(app.platform().findService<LocalCloud>()->store()->runQuery(accounts)).size();
        QVERIFY(counted > Fixture::storeAccountCount);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("statValue")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("statValue"))->property("text").toString(),
                                  QString::number(counted), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("recentUser")), 20000);
        picture(app, "dashboard");
        QCOMPARE(misdrawnButtons(app), QStringList());
        QVERIFY(pressItem(app.view(), QStringLiteral("chipToday")));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("rangeText")), 20000);
        picture(app, "dashboard-today");
        QCOMPARE(misdrawnButtons(app), QStringList());
        QVERIFY(pressItem(app.view(), QStringLiteral("chipAllTime")));

        QVERIFY(pressItem(app.view(), QStringLiteral("adminNav_Users")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/users"), 10000);
        QVERIFY(shownItem(app.view(), QStringLiteral("userTable")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("viewAccount")), 20000);
        picture(app, "users");
        QCOMPARE(misdrawnButtons(app), QStringList());
        // A store found by the search opens its detail; its name stands as written.
        shownItem(app.view(), QStringLiteral("searchField"))->forceActiveFocus();
        for (const char key : QByteArrayLiteral("<b>Bold"))
            QTest::keyClick(app.view(), key);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("viewAccount")), 20000);
        QVERIFY(pressItem(app.view(), QStringLiteral("viewAccount")));
        QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith(QStringLiteral("/super-admin/users/")), 10000);
        QVERIFY(shownItem(app.view(), QStringLiteral("profileCard")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/users/store_08"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("detailShopName")), 10000);
        QCOMPARE(shownItem(app.view(), QStringLiteral("detailShopName"))->property("text").toString(),
                 QStringLiteral("<b>Bold</b> Biryani"));
        QCOMPARE(shownItem(app.view(), QStringLiteral("detailShopName"))->property("textFormat").toInt(), int(Qt::PlainText));
        picture(app, "detail");
        QCOMPARE(misdrawnButtons(app), QStringList());

        QVERIFY(pressItem(app.view(), QStringLiteral("adminNav_ManageAdmins")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/manage-admins"), 10000);
        QVERIFY(pressItem(app.view(), QStringLiteral("addAdminButton")));
        QQuickItem* field = shownItem(app.view(), QStringLiteral("adminEmailField"));
        QVERIFY(field);
        QCOMPARE(misdrawnButtons(app), QStringList());
        field->setProperty("text", QStringLiteral("  Newcomer@Quelmo.example "));
        QVERIFY(pressItem(app.view(), QStringLiteral("confirmAddAdmin")));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("adminCount"))->property("text").toString()
                                     == QStringLiteral("3 Admins"),
                                 20000);
        picture(app, "admins");
        QCOMPARE(misdrawnButtons(app), QStringList());
    }

    // An operator of the stored list only, back in the program on a console page, waits for the
    // list instead of being sent to the store list as not (yet) an operator.
    void aStoredOperatorComesBackToTheConsole()
    {
        {
            RunningApp app;
            QVERIFY(app.start());
            Router& router = app.router();
            signOutTheLastRun(app);
            signInAtLogin(app, Fixture::storedOperator);
            QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/hotels?auto=1"), 20000);
            router.go(QStringLiteral("/super-admin/users"));
            QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/users"), 20000);
            // The page is remembered a second after the last move.
            QTest::qWait(2000);
        }
        RunningApp app;
        QVERIFY(app.start());
        Router& router = app.router();
        QStringList seen{router.location()};
        QObject::connect(&router, &Router::changed, &router, [&] {
            if (seen.last() != router.location())
                seen << router.location();
        });
        QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith(QStringLiteral("/super-admin"))
                                     || router.location().startsWith(QStringLiteral("/hotels")),
                                 20000);
        QVERIFY2(!seen.contains(QStringLiteral("/hotels")), qPrintable(seen.join(", ")));
        QCOMPARE(router.location(), QStringLiteral("/super-admin/users"));
        QVERIFY(shownItem(app.view(), QStringLiteral("userTable")));
        awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QTest::qWait(2000);
    }

    // Refused before the primary owner added it, the address passes in the program signed in
    // after the add, whose list read finds it; as an operator off the deployment's list it sees
    // the list without the owner's buttons.
    void theAddedOperatorPassesInTheNextProgram()
    {
        RunningApp app;
        QVERIFY(app.start());
        signOutTheLastRun(app);
        signInAtLogin(app, Fixture::newcomer);
        Router& router = app.router();

        router.go(QStringLiteral("/super-admin"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin"), 20000);
        QVERIFY(shownItem(app.view(), QStringLiteral("figureGrid")));
        QVERIFY(pressItem(app.view(), QStringLiteral("adminNav_ManageAdmins")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/manage-admins"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("adminCount")), 20000);
        QCOMPARE(shownItem(app.view(), QStringLiteral("adminCount"))->property("text").toString(), QStringLiteral("3 Admins"));
        QCOMPARE(shownItem(app.view(), QStringLiteral("adminNotice"))->property("text").toString(),
                 QStringLiteral("Only the primary owner can add or remove admins."));
        QVERIFY(!shownItem(app.view(), QStringLiteral("addAdminButton")));
        QVERIFY(!shownItem(app.view(), QStringLiteral("removeAdmin")));
        picture(app, "admins-other");
        QCOMPARE(misdrawnButtons(app), QStringList());
    }

    // Two programs at once on one cloud: the store user's, kept out of the console, and beside
    // it the primary owner's, joined by the pairing code, which adds that user. The first lets
    // the user in at its next read of the list, the one its next sign-in makes.
    void anOperatorAddedBesidePassesAtTheNextListRead()
    {
        const QString address = networkAddress();
        if (address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        RunningApp app;
        QVERIFY(app.start());
        Router& router = app.router();
        signOutTheLastRun(app);
        signInAtLogin(app, Fixture::storeUser);
        QTRY_VERIFY_WITH_TIMEOUT(router.location() != QStringLiteral("/login")
                                     && router.location() != QStringLiteral("/loading"), 20000);
        router.go(QStringLiteral("/super-admin"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/hotels"), 20000);

        LocalCloud* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        const BesideRun owner = runBeside(*cloud, address, QStringLiteral("--owner-machine"), {Fixture::storeUser});
        QCOMPARE(owner.exitCode, 0);
        QVERIFY2(owner.said.contains("added"), owner.said.constData());

        awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        signInAtLogin(app, Fixture::storeUser);
        QTRY_VERIFY_WITH_TIMEOUT(router.location() != QStringLiteral("/login")
                                     && router.location() != QStringLiteral("/loading"), 20000);
        router.go(QStringLiteral("/super-admin"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("figureGrid")), 20000);
        awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QTest::qWait(2000);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--owner-machine")
        return runOwnerMachine(argc, argv);
    return runOnNewUserMachine<TestOperatorConsoleApp>(argc, argv);
}

#include "tst_operator_console_app.moc"
