#include "new_user_machine.h"
#include "operator_deployment.h"

#include "plugins/database/embedded_cloud_database.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "features/super_admin/screens/errors_screen_model.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "support/database_test_support.h"
#include "support/monitoring_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>

namespace {
namespace Fixture = OperatorFixture;

const QString loggedMessage = QStringLiteral("Kitchen printer jammed on <b>table 4</b>");

qint64 loggedCount(LocalCloud& cloud)
{
    QuerySpec spec;
    spec.path = QStringLiteral("error_logs");
    spec.filters = {FieldFilter{FieldPath(QStringLiteral("message")), FilterOperator::IsEqualTo, loggedMessage}};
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
}

// Two programs on one data folder's cloud: the store user's program logs an error; the
// operator's program shows it on "/super-admin/errors", reached from the console's side bar,
// with its card opened, copied and resolved.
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
        QVERIFY(shownItem(app.view(), QStringLiteral("dayStrip")));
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
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestMonitoringApp>(argc, argv);
}
#include "tst_monitoring_app.moc"
