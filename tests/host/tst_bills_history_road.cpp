/*
 * Opens the demo's bill history in a wide and in a narrow window and compares what is on screen
 * with the screen's view model. The wide run comes in through the sidebar and works the details
 * and share popups from a bill's row; the narrow one goes to the route directly and looks at the
 * cards. In both, the model must report Ready before its records are used, since item names are
 * built from the record ids.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/billing/screens/bill_share_popup_model.h"
#include "features/billing/screens/bills_history_screen_model.h"
#include "router/router.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// Shown now, without waiting for it.
bool showsNow(QQuickView* view, const QString& name)
{
    QQuickItem* item = findItem(view, name);
    return item && item->isVisible();
}

BillsHistoryScreenModel* historyOf(QQuickView* view)
{
    // The model is reached from the list item, so the list has to exist first; both tests wait for
    // the list and then for the model.
    return viewModelAbove<BillsHistoryScreenModel>(findItem(view, "historyList"));
}

}  // namespace

// The bill history in the running program's demo, reached by the sidebar's "Bills": its rows,
// a bill's details and its share popup, and its cards on a phone.
class TestBillsHistoryRoad : public QObject
{
    Q_OBJECT
private slots:
    void fromTheSidebar()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        QQuickItem* bills = sidebarEntry(view, "Bills");
        QVERIFY(bills);
        QMetaObject::invokeMethod(bills, "clicked");
        QTRY_COMPARE(app.router().location(), QStringLiteral("/bills"));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "historyList") && historyOf(view), 10000);
        BillsHistoryScreenModel* history = historyOf(view);
        // The records, the footer and the buttons are checked only after loading has ended.
        QTRY_COMPARE_WITH_TIMEOUT(history->status(), ScreenModel::Status::Ready, 10000);
        QVERIFY(!history->paged());
        QVERIFY(!history->shownRecords().isEmpty());
        QVERIFY(shownItem(view, "historyHeader"));
        QVERIFY(shownItem(view, "exportButton")->isEnabled());
        QVERIFY(shownItem(view, "importCsvButton")->isEnabled());
        QVERIFY(shownItem(view, "printReportButton")->isEnabled());
        QVERIFY(history->footerText().startsWith("Showing 1 to "));
        lingerForPicture("history");

        // The first bill's details and its share popup, from its row.
        history->setRecordType(1);
        // After the switch of record type the old rows may still be there, so the wait also asks
        // that the first record carries a bill.
        QTRY_VERIFY(!history->shownRecords().isEmpty() && history->shownRecords().first().bill);
        // A copy, so the id and title stay usable even if the model replaces its records later.
        const HistoryRecordRow first = history->shownRecords().first();
        QQuickItem* row = nullptr;
        // The row's name ends in the record's id, which ties the item on screen to the record just
        // copied.
        QTRY_VERIFY((row = shownItem(view, "historyRow_" + first.id)));
        // Sought within the row, because the button's name alone does not tell which bill it
        // belongs to.
        QMetaObject::invokeMethod(findIn(row, "viewButton"), "clicked");
        QQuickItem* title = nullptr;
        QTRY_VERIFY((title = shownItem(view, "detailsTitle")));
        QCOMPARE(title->property("text").toString(), "Bill " + first.cardTitle);
        lingerForPicture("details");
        QMetaObject::invokeMethod(shownItem(view, "detailsClose"), "clicked");
        QTRY_VERIFY(!showsNow(view, "detailsTitle"));

        // The same row item is used again, so opening and closing the details must not make the
        // list build its rows anew.
        QMetaObject::invokeMethod(findIn(row, "shareButton"), "clicked");
        QTRY_VERIFY(shownItem(view, "shareOptions"));
        QVERIFY(shownItem(view, "shareDownloadPdf"));
        QVERIFY(shownItem(view, "shareMore"));
        lingerForPicture("share");
        QMetaObject::invokeMethod(shownItem(view, "shareClose"), "clicked");
        QTRY_VERIFY(!showsNow(view, "shareOptions"));
    }

    void cardsOnAPhone()
    {
        RunningApp app;
        QVERIFY(app.start({400, 800}));
        // Enters the demo without waiting for a product grid, as the till itself is not used here.
        QVERIFY(TillSteps::enterDemo(app));
        QQuickView* view = app.view();
        // Goes to the route directly instead of through the sidebar that the wide test uses.
        app.router().go("/bills");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "historyList") && historyOf(view), 10000);
        BillsHistoryScreenModel* history = historyOf(view);
        QTRY_COMPARE_WITH_TIMEOUT(history->status(), ScreenModel::Status::Ready, 10000);
        // In the narrow window a record is drawn as a card, named after its id in the same way as
        // a row.
        QTRY_VERIFY(shownItem(view, "historyCard_" + history->shownRecords().first().id));
        QVERIFY(shownItem(view, "phoneSearch"));
        QVERIFY(!showsNow(view, "importCsvButton"));
        // The phone has its own footer text in the model, apart from the one the wide layout
        // shows.
        QCOMPARE(shownItem(view, "footerText")->property("text").toString(), history->phoneFooterText());
        lingerForPicture("phone");
    }
};

QTEST_MAIN(TestBillsHistoryRoad)
#include "tst_bills_history_road.moc"
