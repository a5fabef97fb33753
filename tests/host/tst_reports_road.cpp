#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/reports/screens/advanced_reports_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The reports in the running program's demo: the sidebar's "Advanced Reports" opens the hub,
// whose overview shows the demo restaurant's week, and its Peak Hours and Item Sales tabs
// load on their buttons.
class TestReportsRoad : public QObject
{
    Q_OBJECT
private slots:
    void theSidebarOpensTheOverview()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();

        QQuickItem* link = shownItem(view, "sidebarLink/reports");
        QVERIFY(link);
        QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/reports"));
        QQuickItem* overview = shownItem(view, "reportsOverview");
        QVERIFY(overview);
        auto* hub = viewModelAbove<AdvancedReportsScreenModel>(overview);
        QVERIFY(hub);
        QCOMPARE(hub->status(), ScreenModel::Status::Ready);
        QVERIFY(hub->totalRevenueText().startsWith(QStringLiteral("₹")));
        QVERIFY(!hub->dailyRevenue().isEmpty());
        lingerForPicture("overview");

        QVERIFY(pressItem(view, "reportsTab1"));
        QQuickItem* analyze = shownItem(view, "peakHoursLoad");
        QVERIFY(analyze);
        QVERIFY(QMetaObject::invokeMethod(analyze, "clicked"));
        QVERIFY(shownItem(view, "peakHoursRows"));
        lingerForPicture("peak hours");

        QVERIFY(pressItem(view, "reportsTab2"));
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "itemSalesLoad"), "clicked"));
        QVERIFY(shownItem(view, "itemSalesList"));
        lingerForPicture("item sales");
    }
};

QTEST_MAIN(TestReportsRoad)
#include "tst_reports_road.moc"
