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

namespace {
namespace Fixture = OperatorFixture;
}

// The program on the operator fixture's data folder: the deployment's operator signs in at
// the sign-in screen and lands on the console, walks it from its side bar and adds an operator;
// a store user is kept out; the added operator passes in the next program.
class TestOperatorConsoleApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeOperatorDeployment();
        Fixture::fillFolder(EmbeddedCloudDatabase::defaultDataFolder(), Clock::system().now());
    }

    void theOperatorWalksTheConsole()
    {
        RunningApp app;
        QVERIFY(app.start());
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
        lingerForPicture("dashboard");
        QCOMPARE(buttonsSpellingIcons(app.view()->contentItem()), QStringList());

        QVERIFY(pressItem(app.view(), QStringLiteral("adminNav_Users")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/users"), 10000);
        QVERIFY(shownItem(app.view(), QStringLiteral("userTable")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("viewAccount")), 20000);
        lingerForPicture("users");
        QCOMPARE(buttonsSpellingIcons(app.view()->contentItem()), QStringList());
        QVERIFY(pressItem(app.view(), QStringLiteral("viewAccount")));
        QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith(QStringLiteral("/super-admin/users/")), 10000);
        QVERIFY(shownItem(app.view(), QStringLiteral("profileCard")));
        lingerForPicture("detail");
        QCOMPARE(buttonsSpellingIcons(app.view()->contentItem()), QStringList());

        QVERIFY(pressItem(app.view(), QStringLiteral("adminNav_ManageAdmins")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/manage-admins"), 10000);
        QVERIFY(pressItem(app.view(), QStringLiteral("addAdminButton")));
        QQuickItem* field = shownItem(app.view(), QStringLiteral("adminEmailField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("  Newcomer@Quelmo.example "));
        QVERIFY(pressItem(app.view(), QStringLiteral("confirmAddAdmin")));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("adminCount"))->property("text").toString()
                                     == QStringLiteral("3 Admins"),
                                 20000);
        lingerForPicture("admins");
        QCOMPARE(buttonsSpellingIcons(app.view()->contentItem()), QStringList());
    }

    void aStoreUserIsKeptOut()
    {
        RunningApp app;
        QVERIFY(app.start());
        Router& router = app.router();
        // The last run's operator is still signed in: sign out first.
        if (QTest::qWaitFor([&] { return router.location().startsWith(QStringLiteral("/super-admin")); }, 10000)) {
            awaitTask(app.context()->auth().signOut());
        }
        signInAtLogin(app, Fixture::storeUser);
        QTRY_VERIFY_WITH_TIMEOUT(router.location() != QStringLiteral("/login")
                                     && router.location() != QStringLiteral("/loading"), 20000);
        router.go(QStringLiteral("/super-admin"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/hotels"), 20000);
        awaitTask(app.context()->auth().signOut());
        // The store list's reads end before the program does.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QTest::qWait(2000);
    }

    // An operator of the stored list only, back in the program on a console page, waits for the
    // list instead of being sent to the store list as not (yet) an operator.
    void aStoredOperatorComesBackToTheConsole()
    {
        {
            RunningApp app;
            QVERIFY(app.start());
            Router& router = app.router();
            if (QTest::qWaitFor([&] { return router.location().startsWith(QStringLiteral("/super-admin")); }, 10000))
                awaitTask(app.context()->auth().signOut());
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

    void theAddedOperatorPassesInTheNextProgram()
    {
        RunningApp app;
        QVERIFY(app.start());
        signInAtLogin(app, Fixture::newcomer);
        Router& router = app.router();

        router.go(QStringLiteral("/super-admin"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin"), 20000);
        QVERIFY(shownItem(app.view(), QStringLiteral("figureGrid")));
        // The store list's repairs, started at the sign-in, end before the program does.
        QTest::qWait(3000);
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestOperatorConsoleApp>(argc, argv);
}

#include "tst_operator_console_app.moc"
