/*
 * Loads the app's router view in a window over the signed-in demo store and follows the unread
 * count from the shell's sources to the bell, through a press to the notification list, and back
 * to zero. The text rules behind the bell and the notification tiles are checked apart from the
 * window, by calling their static functions with tables of values. Sign-in and demo data are
 * prepared once in initTestCase, before any page exists.
 */
#include "app/app_shell_sources.h"
#include "app/engine_services.h"
#include "app/shell/web_header.h"
#include "core/utils/formatters.h"
#include "features/notifications/screens/notifications_screen_model.h"
#include "router/app_routes.h"
#include "router/router.h"
#include "support/page_window.h"
#include "support/scene_items.h"

#include <QQuickView>
#include <QTest>

// The bell and the list as the running app shows them: the count comes through the shell's
// sources from the signed-in demo's own list, a press on the bell opens "/notifications", and
// "Mark all read" there takes the count to 0. Beside it, the bell's and the tiles' texts.
class TestNotificationBell : public QObject
{
    Q_OBJECT

    DemoPageFixture m_fixture;

    // The item of that name on show (the collapsed sidebar's bell stays hidden beside the header's).
    static QQuickItem* shown(QQuickItem* item, const QString& name)
    {
        // isVisible() also reflects hidden parents, so a hidden branch is left without searching
        // below it. That is how the bell that is not on show gets passed over.
        if (!item || !item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = shown(child, name))
                return found;
        return nullptr;
    }
    QQuickItem* bell(QQuickView& view) { return shown(view.contentItem(), "notificationBell"); }
    // Searches inside the visible bell, and gives null both when the bell is missing and when its
    // badge is hidden.
    QQuickItem* badge(QQuickView& view) { return shown(bell(view), "bellBadgeText"); }
    void click(QQuickView& view, QQuickItem* item)
    {
        // Sends a real mouse click to the item's centre in window coordinates, so an item lying on
        // top would receive it instead.
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

private slots:
    void initTestCase()
    {
        AppContext& context = m_fixture.initTestCase(m_fixture.parts());
        AppContext::setCurrent(&context);
        // The demo is signed in before its store is loaded, since the list belongs to the
        // signed-in user.
        awaitTask(context.auth().startDemoModeForHotelSelection());
        loadDemoStore(context);
    }
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void bellTexts_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("badge");
        // A count of 0 that is still loading gives no tooltip at all, unlike a loaded 0 in the
        // next row.
        QTest::newRow("loading") << false << 0 << "" << "";
        QTest::newRow("none") << true << 0 << "Notifications" << "";
        QTest::newRow("seven") << true << 7 << "7 unread notifications" << "7";
        // The pill is capped at "99+", while the tooltip keeps the full number.
        QTest::newRow("a hundred") << true << 100 << "100 unread notifications" << "99+";
    }
    void bellTexts()
    {
        QFETCH(bool, loaded);
        QFETCH(int, count);
        QTEST(WebHeader::bellTooltip(loaded, count), "tooltip");
        QTEST(WebHeader::unreadPillText(count), "badge");
    }

    void ages_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("age");
        // The rows lie close to the limits between units. Ages are rounded down: 61 minutes give 1
        // hour, and 6 days 23 hours still give 6 days. From 7 days on the date is shown, here 16 -
        // 7 = 9 December.
        QTest::newRow("59 s") << qint64(59) << "Just now";
        QTest::newRow("61 min") << qint64(61 * 60) << "1h ago";
        QTest::newRow("6 d 23 h") << qint64((6 * 24 + 23) * 3600) << "6d ago";
        QTest::newRow("7 d") << qint64(7 * 24 * 3600) << "Dec 9";
    }
    void ages()
    {
        QFETCH(qint64, secondsAgo);
        // A fixed local time, because the date in the last row is worked out from it.
        const Timestamp now = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));
        NotificationModel notification;
        notification.createdAt = Timestamp::fromMilliseconds(now.millisecondsSinceEpoch() - secondsAgo * 1000);
        QTEST(NotificationsScreenModel::tileOf(notification, now).age, "age");
    }

    void theBellCountsTheDemoListAndMarkAllReadClearsIt()
    {
        AppContext& context = m_fixture.demo();
        // Sources and router are declared before the view, so they outlive the scene that uses
        // them.
        AppShellSources sources(context);
        Router router(AppRoutes::table(), nullptr);
        // Starts on another page, so that arriving at "/notifications" can be put down to the
        // press on the bell.
        router.go("/feedback-dashboard");
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        context.attachTo(*view.engine());
        auto* services = new EngineServices(*view.engine());
        // The sources and the initial properties are set before setSource(), because the scene's
        // bindings are first evaluated while it loads.
        services->shellSources = &sources;
        view.setInitialProperties({{"router", QVariant::fromValue<QObject*>(&router)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 800);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/app/RouterView.qml")));
        view.show();

        QTRY_VERIFY(badge(view));
        // The demo data holds 25 unread notifications; the text is empty or lower until the count
        // has come through, hence the wait.
        QTRY_COMPARE(badge(view)->property("text").toString(), QString("25"));
        QTRY_COMPARE(bell(view)->property("tooltip").toString(), QString("25 unread notifications"));
        click(view, bell(view));
        QTRY_COMPARE(router.location(), QString("/notifications"));
        QTRY_VERIFY(shown(view.contentItem(), "notificationsList"));
        QTRY_VERIFY(shown(view.contentItem(), "notificationTile"));   // the delegates come a frame later
        QQuickItem* markAll = nullptr;
        QTRY_VERIFY((markAll = shown(view.contentItem(), "markAllReadButton")));
        click(view, markAll);
        // The bell is tested too, since badge() would also be null if the bell itself had
        // disappeared.
        QTRY_VERIFY(bell(view) && !badge(view));
        QCOMPARE(bell(view)->property("tooltip").toString(), QString("Notifications"));
        QCOMPARE(sources.session().unreadNotifications, 0);
        // A count of 0 also occurs before loading, so this flag shows that the zero is a real
        // result.
        QVERIFY(sources.session().unreadLoaded);
        // Unloads the scene while the router and the sources still exist.
        view.setSource(QUrl());
    }
};

QTEST_MAIN(TestNotificationBell)
#include "tst_notification_bell.moc"
