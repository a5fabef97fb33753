#include "freedesktop_notifications.h"
#include "new_user_machine.h"
#include "operator_deployment.h"
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "plugins/database/embedded_cloud_database.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "core/utils/clock.h"
#include "features/notifications/screens/notifications_screen_model.h"
#include "router/router.h"
#include "support/cloud_call_client.h"
#include "support/operator_fixture.h"
#include "support/private_session_bus.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QTest>

namespace {
namespace Fixture = OperatorFixture;

// More than two polls of the newest unread notification, which come every 5 seconds.
void lingerOverPolls()
{
    QTest::qWait(11000);
}

QQuickItem* tileTitled(QQuickView* view, const QString& title)
{
    QQuickItem* tile = nullptr;
    QTest::qWaitFor([&] {
        tile = visibleMatch(view->contentItem(), [&](QQuickItem* item) {
            return item->objectName() == QLatin1String("notificationTile")
                   && item->property("record").value<NotificationTile>().title == title;
        });
        return tile != nullptr;
    }, 20000);
    return tile;
}
}

// The real program against its local cloud, its desktop pop-ups on a private session bus with
// a recording server: an operator's client sends to all and then to the fixture's store alone;
// signed in as that store's owner, the bell counts both copies and the list shows them, and the
// desktop gets one pop-up of the newest, its markup escaped; none again after more polls, a
// sign-out and in, or a program start on the same device; opening it in the list marks it read
// and lets the other through; the demo pops up nothing.
class TestDesktopNotificationsApp : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;
    RecordingNotificationServer m_server;

    RunningApp::Fakes onPrivateBus()
    {
        return [this](PlatformRegistry& platform) {
            platform.provide<DesktopNotifications>(std::make_unique<FreedesktopNotifications>(m_bus.connection("app")));
        };
    }

    // Signed in at the sign-in page, into the store's shell, where the header carries the bell.
    void intoTheStore(RunningApp& app)
    {
        signInAtLogin(app, Fixture::storeUser);
        Router& router = app.router();
        QQuickView* view = app.view();
        const bool onTill = QTest::qWaitFor([&] {
            if (QQuickItem* open = findItem(view, QStringLiteral("openButton")); open && open->isVisible() && open->isEnabled()
                && router.location().startsWith(QStringLiteral("/hotels")))
                QMetaObject::invokeMethod(open, "clicked");
            return router.location() == QStringLiteral("/billing");
        }, 60000);
        QVERIFY2(onTill, qPrintable(router.location()));
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, QStringLiteral("sidebarSupport")), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/support"), 20000);
    }

private slots:
    void initTestCase()
    {
        writeOperatorDeployment();
        {
            LocalCloud cloud(Fixture::options(EmbeddedCloudDatabase::defaultDataFolder()), Clock::system());
            Fixture::prepare(cloud);
            cloud.start();
            const QString store = Fixture::fill(cloud, Clock::system().now()).at(2);
            // The fixture's store account as its owner's own, set up: an owner's session
            // watches its notifications, a member's does not.
            CommitRequest owner;
            owner.writes.append(WriteOperation::update(QStringLiteral("users/") + store,
                                                       {{"ownerUid", store}, {"isShopSetupComplete", true}}));
            awaitTask(cloud.store()->commit(owner));
        }
        QVERIFY(m_bus.start());
        QVERIFY(m_server.serveOn(m_bus.connection("server")));
    }

    void theStoresNewestPopsUpOncePerDevice()
    {
        {
            RunningApp app(onPrivateBus());
            QVERIFY(app.start());
            LocalCloud* cloud = app.platform().findService<LocalCloud>();
            QVERIFY(cloud);
            CloudCallClient caller(*cloud);
            const std::optional<CloudCallClient::SignedIn> operatorUser =
                caller.signIn(Fixture::deploymentOperator, Fixture::password);
            const std::optional<CloudCallClient::SignedIn> store = caller.signIn(Fixture::storeUser, Fixture::password);
            QVERIFY(operatorUser && store);
            QCOMPARE(caller.call("sendNotificationToAll", {{"title", "Maintenance"}, {"body", "Tonight"}}, operatorUser->idToken)
                         .status,
                     200);
            QTest::qWait(10);   // the copies' creation times stand apart
            const QJsonObject toOne{{"title", "Hi"}, {"body", "<b>Hi</b>"}, {"userIds", QJsonArray{store->uid}}};
            QCOMPARE(caller.call("sendNotificationToUsers", toOne, operatorUser->idToken).status, 200);

            intoTheStore(app);
            QVERIFY(!QTest::currentTestFailed());
            QQuickView* view = app.view();
            QTRY_COMPARE_WITH_TIMEOUT(bellBadge(view), QStringLiteral("2"), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(m_server.popups.size(), 1, 20000);
            const RecordingNotificationServer::Popup popup = m_server.popups.first();
            QCOMPARE(popup.app, QStringLiteral("Quelmo Direvoridav"));
            QCOMPARE(popup.summary, QStringLiteral("Hi"));
            QCOMPARE(popup.body, QStringLiteral("&lt;b&gt;Hi&lt;/b&gt;"));
            QCOMPARE(popup.hints.value("desktop-entry").toString(), QStringLiteral("quelmohotels"));

            QVERIFY(pressShown(view, firstShown(view, QStringLiteral("notificationBell"))));
            QTRY_COMPARE(app.router().location(), QStringLiteral("/notifications"));
            QVERIFY(tileTitled(view, QStringLiteral("Hi")));
            QVERIFY(tileTitled(view, QStringLiteral("Maintenance")));
            lingerOverPolls();
            QCOMPARE(m_server.popups.size(), 1);

            awaitTask(app.context()->auth().signOut());
            QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 20000);
            intoTheStore(app);
            QVERIFY(!QTest::currentTestFailed());
            QTRY_COMPARE_WITH_TIMEOUT(bellBadge(view), QStringLiteral("2"), 20000);
            lingerOverPolls();
            QCOMPARE(m_server.popups.size(), 1);
        }

        RunningApp again(onPrivateBus());
        QVERIFY(again.start());
        QQuickView* view = again.view();
        // Still signed in: the store opens on the page it was left on, or on its till.
        QTRY_VERIFY_WITH_TIMEOUT(again.context()->auth().state().firebaseUser.has_value(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(bellBadge(view) == QStringLiteral("2") || again.router().location() == QStringLiteral("/billing"),
                                 30000);
        lingerOverPolls();
        QCOMPARE(m_server.popups.size(), 1);

        QVERIFY(QMetaObject::invokeMethod(shownItem(view, QStringLiteral("sidebarSupport")), "clicked"));
        QVERIFY(pressShown(view, firstShown(view, QStringLiteral("notificationBell"))));
        QTRY_COMPARE(again.router().location(), QStringLiteral("/notifications"));
        // A list's delegates come and go as it is read again: pressed by its signal.
        QVERIFY(QMetaObject::invokeMethod(tileTitled(view, QStringLiteral("Hi")), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(bellBadge(view), QStringLiteral("1"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.popups.size(), 2, 20000);
        QCOMPARE(m_server.popups.last().summary, QStringLiteral("Maintenance"));
        QCOMPARE(m_server.popups.last().body, QStringLiteral("Tonight"));

        // The demo's own unread notifications stay off the desktop.
        awaitTask(again.context()->auth().signOut());
        QTRY_COMPARE_WITH_TIMEOUT(again.router().location(), QStringLiteral("/login"), 20000);
        QVERIFY(TillSteps::enterDemo(again));
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, QStringLiteral("sidebarSupport")), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(bellBadge(view), QStringLiteral("25"), 20000);
        lingerOverPolls();
        QCOMPARE(m_server.popups.size(), 2);
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestDesktopNotificationsApp>(argc, argv);
}

#include "tst_desktop_notifications_app.moc"
