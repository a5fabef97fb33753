#include "new_user_machine.h"
#include "operator_deployment.h"

#include "plugins/database/embedded_cloud_database.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "features/products/screens/image_library_screen_model.h"
#include "features/super_admin/screens/errors_screen_model.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "support/database_test_support.h"
#include "support/monitoring_fixture.h"
#include "support/wait_scale.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <cstdio>

namespace {
namespace Fixture = OperatorFixture;

const QString loggedMessage = QStringLiteral("Kitchen printer jammed on <b>table 4</b>");
// Logged while the operator's program runs beside the store's.
const QString sharedMessage = QStringLiteral("Cash drawer did not open on till 2");

qint64 loggedCount(LocalCloud& cloud, const QString& message = loggedMessage)
{
    QuerySpec spec;
    spec.path = QStringLiteral("error_logs");
    spec.filters = {FieldFilter{FieldPath(QStringLiteral("message")), FilterOperator::IsEqualTo, message}};
    return awaitTask(cloud.store()->count(spec));
}

// The error card under `item` whose title reads `message`.
QQuickItem* cardTitled(QQuickItem* item, const QString& message)
{
    if (!item)
        return nullptr;
    if (item->objectName() == QLatin1String("errorCard")) {
        const QQuickItem* title = findIn(item, QStringLiteral("errorTitle"));
        return title && title->property("text").toString() == message ? item : nullptr;
    }
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = cardTitled(child, message))
            return found;
    return nullptr;
}

// The operator's program on another home, joined to the store's running cloud by its code:
// signed in at its sign-in screen, on "/super-admin/errors" from the side bar, it prints
// "seen error" once the card of the error the store's program logged is there.
int runOperatorMachine(int argc, char* argv[])
{
    return runJoinedOperatorOn(argc, argv, QStringLiteral("adminNav_Errors"), QStringLiteral("/super-admin/errors"),
                               [](RunningApp& app) {
        if (!QTest::qWaitFor([&] { return findItem(app.view(), QStringLiteral("errorCard")) != nullptr; }, 30000)
            || !pressItem(app.view(), QStringLiteral("severityError")))
            return 9;
        if (!QTest::qWaitFor([&] { return cardTitled(app.view()->contentItem(), sharedMessage) != nullptr; }, 30000))
            return 10;
        std::printf("seen error\n");
        std::fflush(stdout);
        return 0;
    });
}
}

// Two programs on one data folder's cloud: the store user's program logs an error; the
// operator's program shows it on "/super-admin/errors", reached from the console's side bar,
// with its card opened, copied and resolved, the other monitoring pages from the side bar, and
// the costs page seeded from its empty state. Then two programs running at once on the store's
// cloud: the operator's, joined to it, shows an error the store's logs.
class TestMonitoringApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeOperatorDeployment();
        const QString folder = EmbeddedCloudDatabase::defaultDataFolder();
        LocalCloud cloud(Fixture::options(folder), Clock::system());
        Fixture::prepare(cloud);
        cloud.start();
        Fixture::fill(cloud, Clock::system().now());
        MonitoringFixture::fill(cloud, Clock::system().now());
    }

    void aStoreLogsAnError()
    {
        RunningApp app;
        QVERIFY(app.start());
        signInAtLogin(app, Fixture::storeUser);
        awaitTask(app.context()->errorLog().logError(loggedMessage, {}));
        LocalCloud* cloud = app.platform().findService<LocalCloud>();
        QTRY_COMPARE_WITH_TIMEOUT(loggedCount(*cloud), 1, 20000);
        awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 20000);
        // The store list's reads end before the program does.
        QTest::qWait(2000);
    }

    void theOperatorSeesItOnTheErrorsPage()
    {
        RunningApp app;
        QVERIFY(app.start());
        QGuiApplication::clipboard()->clear();
        signInAtLogin(app, Fixture::deploymentOperator);
        Router& router = app.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin"), 20000);
        QVERIFY(pressItem(app.view(), QStringLiteral("adminNav_Errors")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/errors"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("errorCard")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("healthCard")), 20000);
        QCOMPARE(shownItem(app.view(), QStringLiteral("healthTitle"))->property("text").toString(),
                 QStringLiteral("Issues Detected"));
        // The strip stands once the month's trend is read, after the health card: under the
        // sanitizer on a full machine that read took more than twice the wait.
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("dayStrip")), scaledWait(20000));
        // Of the errors (not warnings, as the start's own notice of the last run): the one the
        // other program logged, its text as written.
        QVERIFY(pressItem(app.view(), QStringLiteral("severityError")));
        QQuickItem* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = cardTitled(app.view()->contentItem(), loggedMessage)), 20000);
        QQuickItem* title = findIn(card, QStringLiteral("errorTitle"));
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(pressShown(app.view(), findIn(card, QStringLiteral("copyButton"))));
        // The entry's report, as plain text.
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text().contains(loggedMessage), 5000);
        QVERIFY(pressShown(app.view(), findIn(card, QStringLiteral("expandButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(findIn(card, QStringLiteral("errorDetails"))
                                     && findIn(card, QStringLiteral("errorDetails"))->isVisible(), 20000);
        lingerForPicture("errors-open");
        ErrorsScreenModel* page = viewModelAbove<ErrorsScreenModel>(title);
        QVERIFY(page);
        QVERIFY(pressShown(app.view(), findIn(card, QStringLiteral("resolveButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(page->snackBar()->text(), QStringLiteral("Marked as resolved"), 20000);
        LocalCloud* cloud = app.platform().findService<LocalCloud>();
        QuerySpec spec;
        spec.path = QStringLiteral("error_logs");
        spec.filters = {FieldFilter{FieldPath(QStringLiteral("message")), FilterOperator::IsEqualTo, loggedMessage},
                        FieldFilter{FieldPath(QStringLiteral("resolved")), FilterOperator::IsEqualTo, true}};
        QCOMPARE(awaitTask(cloud->store()->count(spec)), 1);

        // The other monitoring pages, each from the side bar, on the fixture's figures.
        const QList<std::tuple<QString, QString, QString>> pages{
            {"adminNav_Analytics", "/super-admin/analytics", "activityGrid"},
            {"adminNav_Performance", "/super-admin/performance", "screenRow"},
            {"adminNav_UserCosts", "/super-admin/user-costs", "userCostCard"},
            {"adminNav_NPSSurvey", "/super-admin/nps", "responseRow"},
            {"adminNav_Library", "/super-admin/image-library", "importDemoPhotos"}};
        for (const auto& [entry, location, shown] : pages) {
            QVERIFY(pressItem(app.view(), entry));
            QTRY_COMPARE_WITH_TIMEOUT(router.location(), location, 10000);
            QVERIFY2(shownItem(app.view(), shown), qPrintable(shown));
            lingerForPicture(qPrintable(location.section('/', -1)));
        }

        // The shipped demo photos into the library on the store of record, each once, asked
        // first; the second run adds none.
        ImageLibraryScreenModel* library = viewModelAbove<ImageLibraryScreenModel>(shownItem(app.view(), "librarySearch"));
        QVERIFY(library);
        for (const int added : {145, 0}) {
            QVERIFY(pressItem(app.view(), QStringLiteral("importDemoPhotos")));
            QVERIFY(pressShown(app.view(), shownItem(app.view(), QStringLiteral("importConfirm"))));
            QTRY_COMPARE_WITH_TIMEOUT(library->snackBar()->text(),
                                      ImageLibraryScreenModel::importedText(added), 180000);
        }
        QuerySpec photos;
        photos.path = QStringLiteral("admin_image_library");
        QCOMPARE(awaitTask(cloud->store()->count(photos)), 145);
        QTRY_COMPARE_WITH_TIMEOUT(library->shownEntries().size(), 145, 20000);
        lingerForPicture("image-library-filled");

        // No usage records left: the costs page is empty until "Seed Usage Data from Existing
        // Users" gives every account its zero record.
        QuerySpec usage;
        usage.path = QStringLiteral("user_usage");
        CommitRequest cleared;
        for (const StoredDocument& record : awaitTask(cloud->store()->runQuery(usage)))
            cleared.writes.append(WriteOperation::remove(record.path));
        awaitTask(cloud->store()->commit(cleared));
        QuerySpec accounts;
        accounts.path = QStringLiteral("users");
        const qint64 users = awaitTask(cloud->store()->count(accounts));
        QVERIFY(pressItem(app.view(), QStringLiteral("adminNav_UserCosts")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/super-admin/user-costs"), 10000);
        QVERIFY(pressShown(app.view(), shownItem(app.view(), QStringLiteral("refreshButton"))));
        QQuickItem* seed = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((seed = shownItem(app.view(), QStringLiteral("seedButton"))), 20000);
        QCOMPARE(seed->property("text").toString(), QStringLiteral("Seed Usage Data from Existing Users"));
        lingerForPicture("user-costs-empty");
        QVERIFY(pressShown(app.view(), seed));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("userCostCard")), 30000);
        QCOMPARE(findItem(app.view(), QStringLiteral("seedResult"))->property("text").toString(),
                 QStringLiteral("Seeded %1 users").arg(users));
        QTRY_COMPARE_WITH_TIMEOUT(awaitTask(cloud->store()->count(usage)), users, 10000);
        lingerForPicture("user-costs-filled");

        awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
    }

    void theOperatorsProgramBesideTheStoresSeesItsError()
    {
        const QString address = networkAddress();
        if (address.isEmpty())
            QSKIP("This machine has no network address besides loopback");
        RunningApp app;
        QVERIFY(app.start());
        signInAtLogin(app, Fixture::storeUser);
        LocalCloud* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        awaitTask(app.context()->errorLog().logError(sharedMessage, {}));
        QTRY_COMPARE_WITH_TIMEOUT(loggedCount(*cloud, sharedMessage), 1, 20000);

        const BesideRun operatorProgram = runBeside(*cloud, address, QStringLiteral("--operator-machine"));
        QCOMPARE(operatorProgram.exitCode, 0);
        QVERIFY2(operatorProgram.said.contains("seen error"), operatorProgram.said.constData());
        awaitTask(app.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 20000);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--operator-machine")
        return runOperatorMachine(argc, argv);
    return runOnNewUserMachine<TestMonitoringApp>(argc, argv);
}
#include "tst_monitoring_app.moc"
