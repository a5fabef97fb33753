/*
 * Walks one running program through four registers in turn: events from the sidebar, then
 * licences, equipment and complaints through openShortcut, which goes back to the members page
 * before it presses a shortcut. The steps share one RunningApp, so each register is opened from
 * the page the step before left on screen. Events and licences are also checked through their
 * screen models, equipment and complaints through the items shown.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/compliance/screens/events_screen_model.h"
#include "features/compliance/screens/licenses_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The registers in the running program's demo: the sidebar's "Reservation & Events" opens the
// bookings, and the members screen's shortcuts open the licence, equipment and complaint
// registers, all over the demo restaurant's seeded records.
class TestComplianceRoad : public QObject
{
    Q_OBJECT

    // From the sidebar's "Staff & Permissions" to the members screen's shortcut `label`.
    static void openShortcut(RunningApp& app, const QString& label, const QString& path)
    {
        QQuickView* view = app.view();
        QQuickItem* admin = shownItem(view, "sidebarAdminLink");
        QVERIFY(admin);
        QVERIFY(QMetaObject::invokeMethod(admin, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/members"));
        // The label is part of the object name, so "Licenses" looks for "shortcut-Licenses" and
        // has to match it exactly.
        const QString name = "shortcut-" + label;
        // The shortcut may appear or become enabled after the route has changed, so both are
        // polled; the null test comes first to keep isEnabled() off a missing item.
        QTRY_VERIFY(shownItem(view, name) && shownItem(view, name)->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, name), "clicked"));
        QTRY_COMPARE(app.router().location(), path);
    }

private slots:
    void theSidebarAndTheShortcutOpenTheRegisters()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();

        QQuickItem* events = shownItem(view, "sidebarLink/events");
        QVERIFY(events);
        QVERIFY(QMetaObject::invokeMethod(events, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/events"));
        QTRY_VERIFY(shownItem(view, "eventsList"));
        auto* bookings = viewModelAbove<EventsScreenModel>(shownItem(view, "eventsList"));
        QVERIFY(bookings);
        QVERIFY(!bookings->shownEvents().isEmpty());
        QVERIFY(shownItem(view, "expandEvent"));
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "expandEvent"), "clicked"));
        QVERIFY(shownItem(view, "eventTotal"));
        lingerForPicture("events");

        openShortcut(app, "Licenses", "/licenses");
        // A failure inside openShortcut ends that helper and not this test, hence the question
        // after each call.
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(shownItem(view, "licensesList"));
        auto* licenses = viewModelAbove<LicensesScreenModel>(shownItem(view, "licensesList"));
        QVERIFY(licenses);
        // The count and the first chip together pin the seeded records and the order in which the
        // model lists them.
        QCOMPARE(licenses->shownLicenses().size(), 12);
        QCOMPARE(licenses->shownLicenses().first().chip, QStringLiteral("CRITICAL"));
        lingerForPicture("licenses");

        openShortcut(app, "Equipment", "/equipment");
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(shownItem(view, "equipmentList"));
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "equipmentTile"), "clicked"));
        QVERIFY(shownItem(view, "logServiceButton"));
        lingerForPicture("equipment");

        openShortcut(app, "Complaints", "/complaints");
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(shownItem(view, "complaintsList"));
        lingerForPicture("complaints");
    }
};

QTEST_MAIN(TestComplianceRoad)
#include "tst_compliance_road.moc"
