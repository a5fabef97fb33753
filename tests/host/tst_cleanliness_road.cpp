/*
 * Drives the running program through one long test: it enters the demo till, opens the checks from
 * the sidebar, then starts two of them through startAs, returning to the list by the back button
 * after each. The model behind the list is fetched once and read throughout, so the counts build
 * on each other: 80 seeded checks, 81 after the admin's, 82 after the staff member's.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/cleanliness/screens/demo_cleanliness_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The cleanliness checks in the running program's demo: the sidebar's "Cleanliness Check" opens
// the sample history; a check started as the demo admin or as demo staff opens the camera,
// which on the desktop says where a capture can be made, and "Back to checks" lists it.
class TestCleanlinessRoad : public QObject
{
    Q_OBJECT

    static void startAs(QQuickView* view, const char* role, const QString& area)
    {
        // `role` is the object name of the button to press, and `area` is put into the field as
        // given, spaces included.
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, role), "clicked"));
        QQuickItem* field = shownItem(view, "demoCleanlinessArea");
        QVERIFY(field);
        field->setProperty("text", area);
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "demoTakeLiveImage"), "clicked"));
        QQuickItem* error = shownItem(view, "cameraError");
        QVERIFY(error);
        QTRY_COMPARE(error->property("text").toString(),
                     QStringLiteral("Unsupported operation: Capture on an Android phone, iPhone, or HTTPS phone browser."));
        QCOMPARE(shownItem(view, "captureButton")->isEnabled(), false);
    }

private slots:
    void theSidebarOpensTheDemoChecks()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();

        QQuickItem* link = shownItem(view, "sidebarLink/cleanliness");
        QVERIFY(link);
        QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/cleanliness"));
        QVERIFY(shownItem(view, "demoCleanlinessList"));
        // This pointer is still read after each visit to the camera, so the model has to outlive
        // the change of screen.
        auto* checks = viewModelAbove<DemoCleanlinessScreenModel>(shownItem(view, "demoCleanlinessList"));
        QVERIFY(checks);
        QTRY_COMPARE(checks->shownChecks().size(), 80);
        QVERIFY(checks->shownChecks().first().subtitle.endsWith(" - Submitted\nDemo image - tap to view"));
        QVERIFY(checks->shownChecks().first().image.startsWith("file:"));
        QVERIFY(checks->asAdmin());
        lingerForPicture("cleanliness");

        startAs(view, "demoAsAdmin", "Kitchen");
        // A failed QVERIFY inside startAs returns from startAs alone, so the test has to ask here
        // whether to go on.
        QVERIFY(!QTest::currentTestFailed());
        lingerForPicture("cleanliness-camera");
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "backToChecksButton"), "clicked"));
        // The new check is expected at the front, ahead of the seeded ones.
        QTRY_COMPARE(checks->shownChecks().size(), 81);
        QCOMPARE(checks->shownChecks().first().area, QStringLiteral("Kitchen"));
        QCOMPARE(checks->shownChecks().first().subtitle, QStringLiteral("Demo Admin (Admin) - Awaiting capture"));

        // The padding tests the trimming: "  Washroom " has to be listed as "Washroom".
        startAs(view, "demoAsStaff", "  Washroom ");
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "backToChecksButton"), "clicked"));
        QTRY_COMPARE(checks->shownChecks().size(), 82);
        QCOMPARE(checks->shownChecks().first().area, QStringLiteral("Washroom"));
        QCOMPARE(checks->shownChecks().first().subtitle, QStringLiteral("Demo Staff - Awaiting capture"));
    }
};

QTEST_MAIN(TestCleanlinessRoad)
#include "tst_cleanliness_road.moc"
