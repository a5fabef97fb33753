/*
 * Runs the notification service against an in-memory cloud, a fake clock and a recording server on
 * a private bus, and counts the pop-ups that arrive. The slots run in the order they are declared
 * and build on each other: the first starts the client that the rest use, the second adds the
 * notifications, and the pop-up count carries through to the last. startProgram stands for a
 * restart by replacing the AppContext, while pollAndSettle moves the clock and lets late pop-ups
 * arrive before they are counted.
 */
#include "freedesktop_notifications.h"
#include "plugins/key_value_store/file_key_value_store.h"

#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/data/demo/local_demo_database.h"
#include "core/modules/service_set.h"
#include "features/notifications/services/windows_notification_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/private_session_bus.h"
#include "support/task_failure.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const Timestamp storeNow = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));
}

// Desktop pop-ups on a private session bus that the test starts, with a recording server on
// it: the host's client fails to start without a server and escapes what it shows; the
// signed-in user's newest unread notification pops up once per device, not again after more
// polls, a new sign-in or a restart on the same key-value file; marking it read lets the next
// one through; nothing pops up in a demo.
class TestDesktopNotifications : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;
    // Declared ahead of m_cloud because that member's initializer uses the clock, and members are
    // initialized in order of declaration.
    FakeClock m_clock{storeNow};
    QTemporaryDir m_folder;
    std::shared_ptr<LocalDemoDatabase> m_cloud = LocalDemoDatabase::create(m_clock);
    RecordingNotificationServer m_server;
    std::unique_ptr<FreedesktopNotifications> m_popups;
    std::unique_ptr<FileKeyValueStore> m_device;
    std::unique_ptr<AppContext> m_context;

    QDBusConnection bus(const QString& name) { return m_bus.connection(name); }
    WindowsNotificationService& service() { return m_context->services().get<WindowsNotificationService>(); }
    Database cloud() { return m_context->database().cloudDatabase(); }

    // A program start on the same device and cloud.
    void startProgram()
    {
        // The old context was built on *m_device, so it has to go before the store is replaced.
        m_context.reset();
        // The same path is opened on each start, so what the previous program wrote there is found
        // again.
        m_device = std::make_unique<FileKeyValueStore>(m_folder.filePath("preferences.cbor"));
        AppContext::Parts parts{m_clock, *m_device, DeploymentSettings::load({})};
        parts.cloudDatabase = m_cloud;
        parts.desktopNotifications = m_popups.get();
        m_context = std::make_unique<AppContext>(std::move(parts));
        awaitTask(service().init());
    }
    void addNotification(const QString& id, const QString& title, const QString& body, int minutesAgo)
    {
        // `createdAt` counts back from the fixed store time of 15:00, not from the moving clock:
        // 30 minutes ago is 14:30 and 1 minute ago is 14:59.
        const QVariantMap copy{{"title", title},     {"body", body},   {"type", "announcement"}, {"targetType", "user"},
                               {"sentBy", "ops"},    {"read", false},  {"readAt", QVariant()},
                               {"createdAt", QVariant::fromValue(Timestamp::fromMilliseconds(storeNow.millisecondsSinceEpoch() - qint64(minutesAgo) * 60000))}};
        awaitTask(cloud().doc("users/u1/notifications/" + id).set(copy));
    }
    // Polls twice more, then waits for every call the client sent before to reach the server.
    void pollAndSettle()
    {
        for (int i = 0; i < 2; ++i) {
            // The service polls by this clock, so time passes only when it is advanced; the rounds
            // of processEvents then let the work that this starts run.
            m_clock.advance(std::chrono::seconds(5));
            for (int j = 0; j < 20; ++j)
                QCoreApplication::processEvents();
        }
        // start() fails when no server answers, so its success shows that the server has replied
        // to a call made after the polls.
        FreedesktopNotifications barrier(bus("barrier"));
        awaitTask(barrier.start({}));
    }

private slots:
    void initTestCase()
    {
        // The bus has to be running before the client connects to it. The client is made once here
        // and outlives the contexts that startProgram replaces.
        QVERIFY(m_bus.start());
        m_popups = std::make_unique<FreedesktopNotifications>(bus("client"));
    }
    void cleanupTestCase()
    {
        // The context holds a plain pointer to the client, so it is destroyed first.
        m_context.reset();
        m_popups.reset();
    }

    void withoutAServerTheStartFails()
    {
        // The same client fails without a server and succeeds once one is serving, so a failed
        // start must not prevent a later one. It stays started for the slots below.
        QVERIFY(failureText(m_popups->start({"Quelmo Direvoridav", "quelmohotels"})) != QString("no failure"));
        QVERIFY(m_server.serveOn(bus("server")));
        QCOMPARE(failureText(m_popups->start({"Quelmo Direvoridav", "quelmohotels"})), QString("no failure"));
    }

    void theNewestUnreadPopsUpOnceEscaped()
    {
        startProgram();
        // Both are unread when listening starts, so a single pop-up shows that the newer was
        // picked and the older held back.
        addNotification("older", "Older", "Earlier news", 30);
        addNotification("newest", "Hi", "<b>Hi</b>", 1);
        service().startListening("u1");
        QTRY_COMPARE(m_server.popups.size(), 1);
        const RecordingNotificationServer::Popup popup = m_server.popups.first();
        QCOMPARE(popup.app, QString("Quelmo Direvoridav"));
        QCOMPARE(popup.summary, QString("Hi"));
        QCOMPARE(popup.body, QString("&lt;b&gt;Hi&lt;/b&gt;"));
        QCOMPARE(popup.hints.value("desktop-entry").toString(), QString("quelmohotels"));

        pollAndSettle();
        service().stopListening();
        service().startListening("u1");
        pollAndSettle();
        startProgram();
        service().startListening("u1");
        pollAndSettle();
        // Compared after settling, because a wrong second pop-up would arrive late and an
        // immediate count would miss it.
        QCOMPARE(m_server.popups.size(), 1);
    }

    void markingItReadLetsTheNextThrough()
    {
        awaitTask(cloud().doc("users/u1/notifications/newest").update({{"read", true}}));
        // The change is noticed at the next poll, so the clock has to move before the second
        // pop-up can come.
        m_clock.advance(std::chrono::seconds(5));
        QTRY_COMPARE(m_server.popups.size(), 2);
        QCOMPARE(m_server.popups.last().summary, QString("Older"));
    }

    void nothingPopsUpInADemo()
    {
        m_context->database().beginDemo();
        service().startListening("u1");
        awaitTask(cloud().doc("users/u1/notifications/older").update({{"read", true}}));
        addNotification("during_demo", "Demo time", "Not for the desktop", 0);
        pollAndSettle();
        // The two are "Hi" and "Older" from the slots before; the notification added during the
        // demo must not make a third.
        QCOMPARE(m_server.popups.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"
