#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/support/screens/my_tickets_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The bell in the running program's demo: in the shell's header it counts the demo owner's 25
// unread notifications; a press on it opens "/notifications", a tile its detail sheet, and the
// header's "Mark all read" takes the count to 0; back, with no history, leads to the till. "Help
// & Support" then lists the demo's
// tickets, "Resolved" filters them, and a card opens its conversation, whose input stops at the
// longest message.
class TestNotificationsRoad : public QObject
{
    Q_OBJECT

private slots:
    void theBellCountsTheDemoListAndMarkAllReadClearsIt()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();

        // The till fills the window; the tickets page stands under the shell's header and its bell.
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "sidebarSupport"), "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/support"));
        QTRY_COMPARE_WITH_TIMEOUT(bellBadge(view), QStringLiteral("25"), 20000);
        QCOMPARE(firstShown(view, "notificationBell")->property("tooltip").toString(),
                 QStringLiteral("25 unread notifications"));
        lingerForPicture("bell");
        QVERIFY(pressShown(view, firstShown(view, "notificationBell")));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/notifications"));
        // A list's delegates come and go as it is read again: pressed by their signal.
        QVERIFY(QMetaObject::invokeMethod(firstShown(view, "notificationTile"), "clicked"));
        QQuickItem* sheetTitle = firstShown(view, "notificationSheetTitle");
        QVERIFY(sheetTitle);
        QVERIFY(!sheetTitle->property("text").toString().isEmpty());
        lingerForPicture("notification-sheet");
        QTest::keyClick(view, Qt::Key_Escape);

        QVERIFY(pressShown(view, firstShown(view, "markAllReadButton")));
        QTRY_COMPARE_WITH_TIMEOUT(bellBadge(view), QString(), 20000);
        QCOMPARE(firstShown(view, "notificationBell")->property("tooltip").toString(), QStringLiteral("Notifications"));
        QCOMPARE(firstShown(view, "notificationBell")->property("unreadCount").toInt(), 0);
        // The bell took the tickets page's place: back has no history and leads to the till.
        QVERIFY(pressShown(view, firstShown(view, "notificationBackButton")));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/billing"));

        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "sidebarSupport"), "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/support"));
        QVERIFY(shownItem(view, "ticketCard"));
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "filter_resolved"), "clicked"));
        auto* tickets = viewModelAbove<MyTicketsScreenModel>(shownItem(view, "ticketList"));
        QVERIFY(tickets);
        QCOMPARE(tickets->filter(), QStringLiteral("resolved"));
        QVERIFY(!tickets->shown().isEmpty());
        for (const SupportTicket& ticket : tickets->shown())
            QCOMPARE(ticket.status, TicketStatus::resolved);
        lingerForPicture("support-resolved");

        const QString resolved = tickets->shown().first().id;
        QQuickItem* card = nullptr;
        QTRY_VERIFY((card = visibleMatch(view->contentItem(), [&](QQuickItem* item) {
                         return item->objectName() == QLatin1String("ticketCard")
                                && item->property("record").value<SupportTicket>().id == resolved;
                     })));
        QVERIFY(QMetaObject::invokeMethod(card, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/support/") + resolved);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "chatMessages") && findItem(view, "chatMessages")->property("count").toInt() > 0,
                                 20000);
        QVERIFY(shownItem(view, "demoChatNotice"));
        lingerForPicture("chat");
        // A message stops at the 2000 characters the store takes, its counter beside it.
        QQuickItem* input = shownItem(view, "chatInput");
        input->setProperty("text", QString(2001, QLatin1Char('a')));
        QCOMPARE(input->property("length").toInt(), 2000);
        QCOMPARE(shownItem(view, "chatCounter")->property("text").toString(), QStringLiteral("2000/2000"));
    }
};

QTEST_MAIN(TestNotificationsRoad)
#include "tst_notifications_road.moc"
