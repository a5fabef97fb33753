/*
 * Runs the whole program in a 1280 by 800 window and checks that its reports and dashboard show
 * real results. Each test starts its own RunningApp, enters the demo till, and then moves about by
 * pressing items found by name and waiting for the router to reach the expected path. View models
 * are reached from the items on screen, so a check on a model also proves that its page is up. The
 * sale test takes the dashboard's figures before and after one bill and compares the two, so it
 * does not depend on what the demo data adds up to.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/billing/screens/web_cart_section_model.h"
#include "features/reports/screens/advanced_reports_screen_model.h"
#include "features/reports/screens/dashboard_web_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {

// The default value doubles as "not loaded": an empty totalSales tells the caller that the
// dashboard never became readable.
struct DashboardFigures
{
    QString totalSales;
    qint64 bills = 0;
    double today = 0;
};

// What the dashboard shows of today once it has loaded.
DashboardFigures dashboardFigures(QQuickView* view)
{
    QQuickItem* summary = shownItem(view, "dashboardSummary");
    auto* dashboard = summary ? viewModelAbove<DashboardWebScreenModel>(summary) : nullptr;
    // qWaitFor keeps the event loop turning, so the load can finish while this waits. A missing
    // summary or ten seconds of loading gives empty figures instead of a failed check, which
    // leaves the caller to test for them.
    if (!dashboard || !QTest::qWaitFor([&] { return !dashboard->chartLoading(); }, 10000))
        return {};
    // Cards are read by position, total sales first and the bill count second, so reordering them
    // breaks this helper. The last chart day is taken as today.
    const QVariantList cards = dashboard->summaryCards();
    return {cards.value(0).toMap().value("value").toString(), cards.value(1).toMap().value("value").toLongLong(),
            dashboard->chartDays().last().toMap().value("total").toDouble()};
}

}  // namespace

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
        // Raising the signal by name runs its handlers without a mouse event, so the link's place
        // in the window does not matter; the result is false if the item has no such signal.
        QVERIFY(QMetaObject::invokeMethod(link, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/reports"));
        QQuickItem* overview = shownItem(view, "reportsOverview");
        QVERIFY(overview);
        auto* hub = viewModelAbove<AdvancedReportsScreenModel>(overview);
        QVERIFY(hub);
        // Compared once, without retrying: the hub must already be ready when its overview is
        // found.
        QCOMPARE(hub->status(), ScreenModel::Status::Ready);
        QVERIFY(hub->totalRevenueText().startsWith(QStringLiteral("₹")));
        QVERIFY(!hub->dailyRevenue().isEmpty());
        lingerForPicture("overview");

        // Tabs are named by index. This test covers 4 and 5; everyReportTabLoadsOnItsButton covers
        // 1 to 3 and 6 to 8.
        QVERIFY(pressItem(view, "reportsTab4"));
        QQuickItem* analyze = shownItem(view, "peakHoursLoad");
        QVERIFY(analyze);
        QVERIFY(QMetaObject::invokeMethod(analyze, "clicked"));
        QVERIFY(shownItem(view, "peakHoursRows"));
        lingerForPicture("peak hours");

        QVERIFY(pressItem(view, "reportsTab5"));
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "itemSalesLoad"), "clicked"));
        QVERIFY(shownItem(view, "itemSalesList"));
        lingerForPicture("item sales");
    }

    void aCashSaleRaisesTheDashboard()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        QVERIFY(QMetaObject::invokeMethod(sidebarEntry(view, "Dashboard"), "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/dashboard"));
        const DashboardFigures before = dashboardFigures(view);
        // Without this check a dashboard that failed to load would pass as a baseline of zero
        // bills and zero sales.
        QVERIFY(!before.totalSales.isEmpty());
        lingerForPicture("dashboard");

        QVERIFY(QMetaObject::invokeMethod(sidebarEntry(view, "Walk-in"), "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/billing"));
        // Takes whichever card the grid holds as current, so the test relies on no product name or
        // price.
        QQuickItem* card = shownItem(view, "productGrid")->property("currentItem").value<QQuickItem*>();
        QVERIFY(card);
        TillSteps::click(card);
        auto* panel = findItem(view, "cartPanel")->property("viewModel").value<WebCartSectionModel*>();
        QVERIFY(panel);
        // The test never picks a payment method; it relies on cash being the one already set.
        QCOMPARE(panel->sale()->paymentMethod(), PaymentMethod::cash);
        // A spy records only what is emitted after it is made, so it has to exist before the
        // checkout click.
        QSignalSpy completed(panel, &WebCartSectionModel::billCompleted);
        QTRY_VERIFY(findItem(view, "checkoutButton")->isEnabled());
        TillSteps::click(findItem(view, "checkoutButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), 10000);
        // The first argument of the first emission is the booked bill; its total is the rise
        // expected on the dashboard.
        const double sold = completed.first().first().value<BillModel>().total;
        QVERIFY(sold > 0);
        TillSteps::click(shownItem(view, "billCompleteNewBill"));

        QVERIFY(QMetaObject::invokeMethod(sidebarEntry(view, "Dashboard"), "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/dashboard"));
        DashboardFigures after;
        // The assignment sits inside the condition so that every retry reads the figures afresh
        // and the accepted reading stays in after. With 12 bills before, it waits for 13.
        QTRY_VERIFY((after = dashboardFigures(view)).bills == before.bills + 1);
        QVERIFY(after.totalSales != before.totalSales);
        // QCOMPARE on doubles allows for rounding, so 1500 before and 112 sold matches 1612 even
        // if the sums were added in another order.
        QCOMPARE(after.today, before.today + sold);

        // Quick Access pushes the report, so going back returns to the dashboard.
        QQuickItem* pnl = shownItem(view, "quickAccess//reports/pnl");
        QVERIFY(pnl);
        QVERIFY(QMetaObject::invokeMethod(pnl, "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/reports/pnl"));
        QVERIFY(shownItem(view, "pnlLoad"));
        QVERIFY(app.router().pop());
        QTRY_COMPARE(app.router().location(), QStringLiteral("/dashboard"));
    }

    void everyReportTabLoadsOnItsButton()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        QVERIFY(QMetaObject::invokeMethod(shownItem(view, "sidebarLink/reports"), "clicked"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/reports"));
        QVERIFY(shownItem(view, "reportsOverview"));
        QVERIFY(shownItem(view, "reportPanelToolbar"));

        // One row per tab: the tab to press, the button that loads it and the item that proves it
        // loaded. A new row needs no other change.
        const struct
        {
            const char* tab;
            const char* button;
            const char* content;
        } tabs[] = {
            {"reportsTab1", "menuPerformanceLoad", "menuPerformanceList"},
            {"reportsTab2", "weeklyReportLoad", "weeklyReportContent"},
            {"reportsTab3", "pnlLoad", "pnlContent"},
            {"reportsTab6", "comparativeLoad", "comparativeContent"},
            {"reportsTab7", "feedbackReportLoad", "feedbackReportContent"},
        };
        for (const auto& tab : tabs) {
            // The name is also the failure message, since every row fails on the same source line.
            QVERIFY2(pressItem(view, tab.tab), tab.tab);
            QQuickItem* button = shownItem(view, tab.button);
            QVERIFY2(button, tab.button);
            QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
            QVERIFY2(shownItem(view, tab.content), tab.content);
        }
        // findItem is used because the item must exist yet stay hidden; the null test comes first
        // so that a missing item fails the check instead of crashing.
        QQuickItem* lowRatedError = findItem(view, "lowRatedError");
        QVERIFY(lowRatedError && !lowRatedError->isVisible());

        // The GST export shows inside the hub without its own title bar.
        QVERIFY(pressItem(view, "reportsTab8"));
        QVERIFY(shownItem(view, "monthCard"));
        QQuickItem* gstTitle = findItem(view, "gstTitle");
        QVERIFY(gstTitle && !gstTitle->isVisible());
    }
};

QTEST_MAIN(TestReportsRoad)
#include "tst_reports_road.moc"
