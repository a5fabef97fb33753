#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/compliance/screens/events_screen_model.h"
#include "features/compliance/screens/licenses_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The registers in the running program's demo: the sidebar's "Reservation & Events" opens the
// bookings, and the members screen's "Licenses" shortcut opens the licence register, both over
// the demo restaurant's seeded records.
class TestComplianceRoad : public QObject
{
    Q_OBJECT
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
        QVERIFY(shownItem(view, "eventCard"));
        lingerForPicture("events");

        QQuickItem* members = shownItem(view, "sidebarAdminLink");
        QVERIFY(members);
        QVERIFY(QMetaObject::invokeMethod(members, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/members"));
        QTRY_VERIFY(shownItem(view, "shortcut-Licenses"));
        QTRY_VERIFY(shownItem(view, "shortcut-Licenses")->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "shortcut-Licenses"), "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/licenses"));
        QTRY_VERIFY(shownItem(view, "licensesList"));
        auto* licenses = viewModelAbove<LicensesScreenModel>(shownItem(view, "licensesList"));
        QVERIFY(licenses);
        QCOMPARE(licenses->shownLicenses().size(), 12);
        QCOMPARE(licenses->shownLicenses().first().chip, QStringLiteral("CRITICAL"));
        lingerForPicture("licenses");
    }
};

QTEST_MAIN(TestComplianceRoad)
#include "tst_compliance_road.moc"
