/*
 * Drives the khata pages of the running demo through their QML items and checks the results in the
 * view models behind them. Each test starts a RunningApp, enters the demo till, opens the ledger
 * from the sidebar and waits until its model is Ready before it reads any customer. From there one
 * test follows a balance through the panel's credit and payment sheets, and the other resizes the
 * window to see which layout is used and where a pressed card leads.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/khata/screens/customer_ledger_model.h"
#include "features/khata/screens/khata_web_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// Gives an empty string when the item is not shown, so a comparison fails with a readable message
// instead of following a null pointer.
QString textOf(QQuickView* view, const QString& name)
{
    QQuickItem* item = shownItem(view, name);
    return item ? item->property("text").toString() : QString();
}

// Calls the item's "clicked" by name, without sending a mouse event. The result is false when the
// item is not shown, is disabled or has no such method, so callers can put the whole step in
// QVERIFY.
bool clickShown(QQuickView* view, const QString& name)
{
    QQuickItem* item = shownItem(view, name);
    return item && item->isEnabled() && QMetaObject::invokeMethod(item, "clicked");
}

}  // namespace

// The credit ledger in the running program's demo, from the sidebar's "Khata Ledger": at 1280
// the first customer opens in the panel, credit and a payment go through their sheets and the
// panel's balance follows each; at 1024 a card still opens the panel, at 700 the customer's own page, wide from
// 600 pixels and a phone's below.
class TestKhataRoad : public QObject
{
    Q_OBJECT
private slots:
    void creditAndPaymentFromThePanel()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        QQuickItem* khata = sidebarEntry(view, "Khata Ledger");
        QVERIFY(khata);
        QMetaObject::invokeMethod(khata, "clicked");
        QTRY_COMPARE(app.router().location(), QStringLiteral("/khata"));
        auto* ledger = viewModelAbove<KhataWebScreenModel>(shownItem(view, "khataList"));
        QVERIFY(ledger);
        // The rows are read only once the model is Ready; first() on a list that is still empty
        // would abort the test.
        QTRY_COMPARE_WITH_TIMEOUT(ledger->status(), ScreenModel::Status::Ready, 20000);
        QVERIFY(shownItem(view, "selectPrompt"));
        // A copy, not a reference: the model may rebuild its rows when the balance changes, and
        // the id and name are still needed afterwards.
        const CustomerRow first = ledger->shownRows().first();

        QVERIFY(pressItem(view, "customerCard_" + first.id));
        QTRY_COMPARE(ledger->selectedId(), first.id);
        QQuickItem* panel = shownItem(view, "customerPanel");
        QVERIFY(panel);
        // The search starts at the panel, so this is the model that serves the panel and not the
        // ledger page's own one.
        auto* shown = viewModelAbove<CustomerLedgerModel>(findIn(panel, "panelName"));
        QVERIFY(shown);
        QTRY_COMPARE(shown->status(), ScreenModel::Status::Ready);
        QCOMPARE(textOf(view, "panelName"), first.name);
        // Demo customers may already owe something, so the later checks are relative to this
        // starting balance.
        const double before = shown->shown()->balance;
        lingerForPicture("panel");

        QVERIFY(pressItem(view, "panelGiveUdhaar"));
        QVERIFY(shownItem(view, "udhaarAmount"));
        QVERIFY(clickShown(view, "udhaarQuick500"));
        // The quick button fills in the amount, and the test waits for it to show before the
        // credit is confirmed.
        QTRY_COMPARE(textOf(view, "udhaarAmount"), QStringLiteral("500"));
        QTRY_VERIFY(shownItem(view, "udhaarPreview"));
        lingerForPicture("credit");
        QVERIFY(pressItem(view, "giveUdhaar"));
        QTRY_COMPARE_WITH_TIMEOUT(shown->shown()->balance, before + 500, 10000);
        // The credit sheet must be gone before the payment buttons of the panel are pressed.
        QTRY_VERIFY(!findItem(view, "udhaarAmount"));

        QVERIFY(pressItem(view, "panelReceivePay"));
        QVERIFY(shownItem(view, "paymentAmount"));
        QVERIFY(clickShown(view, "paymentQuick100"));
        QTRY_COMPARE(textOf(view, "paymentAmount"), QStringLiteral("100"));
        QVERIFY(clickShown(view, "paymentMode_upi"));
        QTRY_VERIFY(shownItem(view, "newBalance"));
        lingerForPicture("payment");
        QVERIFY(pressItem(view, "recordPayment"));
        // The payment reduces what the credit added: before + 500 - 100 = before + 400.
        QTRY_COMPARE_WITH_TIMEOUT(shown->shown()->balance, before + 400, 10000);
        QTRY_VERIFY(!shown->entryRows().isEmpty());
        // The newest entry comes first, so the payment stands above the credit given a moment ago.
        // Its amount carries a minus sign because it lowers the balance.
        QCOMPARE(shown->entryRows().first().panelNote, QStringLiteral("upi"));
        QCOMPARE(shown->entryRows().first().panelAmountText, QStringLiteral("- ₹100"));
    }

    void aNarrowWindowOpensTheCustomersPage()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        QMetaObject::invokeMethod(sidebarEntry(view, "Khata Ledger"), "clicked");
        QTRY_COMPARE(app.router().location(), QStringLiteral("/khata"));
        auto* ledger = viewModelAbove<KhataWebScreenModel>(shownItem(view, "khataList"));
        QTRY_COMPARE_WITH_TIMEOUT(ledger->status(), ScreenModel::Status::Ready, 20000);
        // A different customer from the one pressed later at 700 pixels, so each press has its own
        // visible result. The demo needs at least two customers for this.
        const CustomerRow second = ledger->shownRows().at(1);
        view->resize(1024, 800);
        QTRY_VERIFY(findItem(view, "khataDetail")->isVisible());
        QVERIFY(pressItem(view, "customerCard_" + second.id));
        QTRY_COMPARE(ledger->selectedId(), second.id);
        // The selection has changed but the route has not, which shows that at 1024 the card
        // filled the panel and did not open a page.
        QCOMPARE(app.router().location(), QStringLiteral("/khata"));
        view->resize(700, 800);
        // The card is pressed only after the panel has gone. Pressed earlier, it could still
        // select into the panel and the route would stay "/khata".
        QTRY_VERIFY(!findItem(view, "khataDetail")->isVisible());
        lingerForPicture("narrow");
        const CustomerRow first = ledger->shownRows().first();
        QVERIFY(pressItem(view, "customerCard_" + first.id));
        QTRY_COMPARE(app.router().location(), "/customer/" + first.id);
        QTRY_COMPARE(textOf(view, "customerName"), first.name);
        QVERIFY(shownItem(view, "customerWide"));
        QVERIFY(shownItem(view, "linkButton"));
        QVERIFY(shownItem(view, "udhaarButton")->isEnabled());
        lingerForPicture("page");

        // The page's own layouts: wide from 600, the phone's below it.
        view->resize(1280, 800);
        QTRY_VERIFY(shownItem(view, "customerWide"));
        lingerForPicture("page1280");
        // 600 is the smallest width that still gets the wide layout, and 599 below is the largest
        // that gets the phone's. Testing both sides catches a limit that is off by one.
        view->resize(600, 800);
        QTRY_VERIFY(findItem(view, "customerWide")->isVisible());
        // The hidden layout is looked up with findItem and then asked whether it is visible, so
        // both layouts have to exist at any width.
        QVERIFY(!findItem(view, "customerPhone")->isVisible());
        view->resize(599, 800);
        QTRY_VERIFY(findItem(view, "customerPhone")->isVisible());
        QVERIFY(!findItem(view, "customerWide")->isVisible());
        QVERIFY(shownItem(view, "phoneDue"));
        lingerForPicture("page599");
    }
};

QTEST_MAIN(TestKhataRoad)
#include "tst_khata_road.moc"
