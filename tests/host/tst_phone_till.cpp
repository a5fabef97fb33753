/*
 * Starts the whole app in a view, once per test, and sells from the demo restaurant at phone and
 * tablet size. Each test makes its own RunningApp and goes through openTill first, because the
 * later lookups expect the billing page with a filled grid. Controls are found by object name and
 * worked by invoking their clicked signal, so pointer positions play no part. Results are read
 * from the text and visibility of items, and from the CartNotifier and the bill count behind them.
 * What a click sets off is mostly awaited with the QTRY macros before the next item is read.
 */
#include "quick_items.h"
#include "running_app.h"

#include "core/data/offline_storage_service.h"
#include "core/utils/formatters.h"
#include "features/billing/providers/cart_provider.h"
#include "core/modules/service_set.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {

// A missing item reads as empty text, so a comparison with a literal fails in the test's own
// report instead of dereferencing null.
QString itemText(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

// An item that was never created and one that is hidden both count as not shown. isVisible also
// takes the parents into account, so an item on a hidden page is not shown either.
bool itemShown(QQuickView* view, const char* name)
{
    QQuickItem* item = findItem(view, name);
    return item && item->isVisible();
}

// The cart sheet: a popup, outside the visual tree.
QObject* sheetOf(QQuickView* view)
{
    return view->rootObject()->findChild<QObject*>(QStringLiteral("cartSheet"));
}

// Into the demo restaurant's till, its product grid filled.
bool openTill(RunningApp& app)
{
    QQuickView* view = app.view();
    // The button is looked up again on each poll, since it may not exist yet. Enabled is part of
    // the wait because invoking the signal below would emit it on a disabled button too.
    if (!QTest::qWaitFor([&] { return findItem(view, "demoButton") && findItem(view, "demoButton")->isEnabled(); }, 10000))
        return false;
    QMetaObject::invokeMethod(findItem(view, "demoButton"), "clicked");
    if (!QTest::qWaitFor([&] { return findItem(view, "openButton") && findItem(view, "openButton")->isEnabled(); }, 10000))
        return false;
    QMetaObject::invokeMethod(findItem(view, "openButton"), "clicked");
    if (!QTest::qWaitFor([&] { return app.router().location() == QStringLiteral("/billing"); }, 60000))
        return false;
    // A count above zero only says that the model has rows. The card itself may be created later,
    // so currentItem is awaited as well; firstCard relies on it.
    return QTest::qWaitFor([&] {
        QQuickItem* grid = findItem(view, "billingProductGrid");
        return grid && grid->isVisible() && grid->property("count").toInt() > 0
               && grid->property("currentItem").value<QQuickItem*>();
    }, 20000);
}

// The grid's first product card.
QQuickItem* firstCard(QQuickView* view)
{
    // Call this after openTill: the grid is dereferenced without a check. The current item is the
    // first card as long as nothing has moved the grid's current index.
    return findItem(view, "billingProductGrid")->property("currentItem").value<QQuickItem*>();
}

}  // namespace

// The phone and tablet till of the demo restaurant, driven through its page: products into the
// cart, the cart bar or the tablet's panel, PAY, a cash sale in the payment sheet and the
// completion dialog after it.
class TestPhoneTill : public QObject
{
    Q_OBJECT
private slots:
    // Makes QStandardPaths hand out its separate test locations. It runs before the first test, so
    // it is in force before an app asks for a path.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cashSaleFromThePaymentSheet()
    {
        RunningApp app;
        QVERIFY(app.start({400, 800}));
        QQuickView* view = app.view();
        AppContext* context = app.context();
        QVERIFY(openTill(app));
        // productGrid is the name that the 1280 wide tests wait for. It must not exist at all
        // here, which is stricter than being hidden.
        QVERIFY(!findItem(view, "productGrid"));
        QVERIFY(!itemShown(view, "tabletCartPanel"));
        QVERIFY(!itemShown(view, "mobileCartBar"));
        // The count before the sale is the baseline for the check after it, so bills already in
        // the store do not matter. waitFor runs an event loop until the coroutine is done.
        const qint64 billsBefore = QCoro::waitFor(context->offlineStorage().getBillsCount());

        QQuickItem* tile = firstCard(view);
        QVERIFY(tile && tile->objectName().startsWith("productCard_"));
        QMetaObject::invokeMethod(tile, "clicked");
        // The bar was hidden with an empty cart and comes up with the first product. Its label has
        // no singular form, so one product reads "1 items".
        QTRY_VERIFY(itemShown(view, "mobileCartBar"));
        QVERIFY(itemShown(view, "cartBarArrow"));
        QCOMPARE(itemText(findItem(view, "cartBarCount")), QStringLiteral("CART (1 items)"));
        const QString barTotal = itemText(findItem(view, "cartBarTotal"));

        QMetaObject::invokeMethod(findItem(view, "payButton"), "clicked");
        QTRY_VERIFY(itemShown(view, "paymentTitle"));
        QCOMPARE(itemText(findItem(view, "paymentTitle")), QStringLiteral("Payment"));
        // The sheet's title can show before the total is filled in. The text is awaited first
        // because the comparison after it looks only once.
        QTRY_VERIFY(!itemText(findItem(view, "paymentTotal")).isEmpty());
        // The bar shows what the sheet charges.
        QCOMPARE(itemText(findItem(view, "paymentTotal")), barTotal);

        QMetaObject::invokeMethod(findItem(view, "method_cash"), "clicked");
        // The click has to wait until the chosen method has enabled the button, since an invoked
        // signal does not ask whether its item is enabled.
        QTRY_VERIFY(findItem(view, "completeBill")->isEnabled());
        QMetaObject::invokeMethod(findItem(view, "completeBill"), "clicked");

        // Finishing the sale gets 20 seconds instead of the macro's usual five. The payment sheet
        // has a wait of its own, as it may still be closing when the dialog appears.
        QTRY_VERIFY_WITH_TIMEOUT(itemShown(view, "billCompleteTitle"), 20000);
        QTRY_VERIFY(!itemShown(view, "paymentTitle"));
        QCOMPARE(itemText(findItem(view, "billCompleteTitle")), QStringLiteral("Bill Complete!"));
        QVERIFY(itemText(findItem(view, "billCompleteNumber")).startsWith(QStringLiteral("Bill No: #")));
        QVERIFY(itemShown(view, "billCompleteSms"));
        // The cart is already empty and exactly one bill is stored while the completion dialog is
        // still open, before "billCompleteNewBill" is clicked.
        QVERIFY(context->services().get<CartNotifier>().value().items.isEmpty());
        QCOMPARE(QCoro::waitFor(context->offlineStorage().getBillsCount()), billsBefore + 1);

        QMetaObject::invokeMethod(findItem(view, "billCompleteNewBill"), "clicked");
        QTRY_VERIFY(!itemShown(view, "billCompleteTitle"));
        QVERIFY(!itemShown(view, "mobileCartBar"));
    }

    // The bar's left side opens the cart sheet; emptied there, the sheet stays open on its
    // empty text; PAY in the sheet closes it and opens the payment sheet.
    void cartSheetFromTheBar()
    {
        RunningApp app;
        QVERIFY(app.start({400, 800}));
        QQuickView* view = app.view();
        AppContext* context = app.context();
        QVERIFY(openTill(app));
        // The counts below are exact, so the cart must start empty whatever was in it.
        context->services().get<CartNotifier>().clearCart();
        QQuickItem* tile = firstCard(view);
        // Two clicks on the same card make one line with quantity 2. That is why the title says 2
        // items while the line total is the price times 2.
        QMetaObject::invokeMethod(tile, "clicked");
        QMetaObject::invokeMethod(tile, "clicked");
        QTRY_VERIFY(itemShown(view, "mobileCartBar"));

        QMetaObject::invokeMethod(findItem(view, "cartBarOpen"), "clicked");
        // A popup's opened turns true only when its enter transition is over, so the height read
        // further down is the final one.
        QTRY_VERIFY(sheetOf(view)->property("opened").toBool());
        QCOMPARE(itemText(findItem(view, "cartSheetTitle")), QStringLiteral("Cart (2 items)"));
        // The product id is part of the object names of the line's items, so it is taken from the
        // cart rather than written into the test.
        const CartItem line = context->services().get<CartNotifier>().value().items.first();
        QCOMPARE(itemText(findItem(view, "lineTotal_" + line.productId)), Formatters::currency(line.price * 2));
        QCOMPARE(itemText(findItem(view, "cartSheetTotal")), itemText(findItem(view, "cartBarTotal")));
        QCOMPARE(itemText(findItem(view, "cartSheetCoupon")), QStringLiteral("Apply coupon"));
        QCOMPARE(itemText(findItem(view, "cartSheetCouponButton")), QStringLiteral("Select"));
        // The sheet takes 60 percent of the window: 0.6 * 800 = 480, with less than one pixel of
        // tolerance.
        const double sheetHeight = sheetOf(view)->property("height").toDouble();
        QVERIFY(qAbs(sheetHeight - 0.6 * 800) < 1);

        QMetaObject::invokeMethod(findItem(view, "sheetRemove_" + line.productId), "clicked");
        QTRY_VERIFY(itemShown(view, "cartSheetEmpty"));
        QCOMPARE(itemText(findItem(view, "cartSheetEmpty")), QStringLiteral("Order is empty"));
        QVERIFY(sheetOf(view)->property("opened").toBool());
        QVERIFY(!itemShown(view, "cartSheetPay"));
        QVERIFY(!itemShown(view, "cartSheetClear"));
        QMetaObject::invokeMethod(sheetOf(view), "close");
        // opened goes false as soon as closing begins, but visible only after the exit transition,
        // so visible tells that the sheet is really gone.
        QTRY_VERIFY(!sheetOf(view)->property("visible").toBool());
        QVERIFY(!itemShown(view, "mobileCartBar"));

        QMetaObject::invokeMethod(tile, "clicked");
        QTRY_VERIFY(itemShown(view, "mobileCartBar"));
        QMetaObject::invokeMethod(findItem(view, "cartBarOpen"), "clicked");
        QTRY_VERIFY(itemShown(view, "cartSheetPay"));
        QMetaObject::invokeMethod(findItem(view, "cartSheetPay"), "clicked");
        QTRY_VERIFY(itemShown(view, "paymentTitle"));
        QTRY_VERIFY(!sheetOf(view)->property("visible").toBool());
    }

    // At 800 wide the tablet layout: the grid beside the cart panel, no cart bar.
    void tabletPanelBesideTheGrid()
    {
        RunningApp app;
        QVERIFY(app.start({800, 1280}));
        QQuickView* view = app.view();
        AppContext* context = app.context();
        QVERIFY(openTill(app));
        context->services().get<CartNotifier>().clearCart();
        // Unlike the phone's cart bar, the panel is there with an empty cart too; only its clear
        // and pay buttons are hidden.
        QTRY_VERIFY(itemShown(view, "tabletCartPanel"));
        QVERIFY(!findItem(view, "productGrid"));
        QCOMPARE(itemText(findItem(view, "cartPanelEmpty")), QStringLiteral("Order is empty"));
        QVERIFY(itemShown(view, "cartPanelEmpty"));
        QVERIFY(!itemShown(view, "cartPanelClear"));
        QVERIFY(!itemShown(view, "panelPayButton"));
        QCOMPARE(findItem(view, "tabletCartPanel")->width(), 320.0);

        QQuickItem* tile = firstCard(view);
        QMetaObject::invokeMethod(tile, "clicked");
        QMetaObject::invokeMethod(tile, "clicked");
        // The panel's title counts units, not lines: one product clicked twice gives 2, and one
        // decrease brings it to 1 with the line still there.
        QTRY_COMPARE(itemText(findItem(view, "cartPanelTitle")), QStringLiteral("Cart (2)"));
        QVERIFY(!itemShown(view, "mobileCartBar"));
        QVERIFY(itemShown(view, "cartPanelClear"));
        const QString productId = context->services().get<CartNotifier>().value().items.first().productId;
        QCOMPARE(itemText(findItem(view, "quantity_" + productId)), QStringLiteral("2"));
        QMetaObject::invokeMethod(findItem(view, "decrease_" + productId), "clicked");
        QTRY_COMPARE(itemText(findItem(view, "cartPanelTitle")), QStringLiteral("Cart (1)"));

        QVERIFY(itemShown(view, "panelPayButton"));
        // Read after the decrease, so this is the total for one unit. The payment sheet must
        // arrive at the same text.
        const QString panelTotal = itemText(findItem(view, "cartPanelTotal"));
        QMetaObject::invokeMethod(findItem(view, "panelPayButton"), "clicked");
        QTRY_VERIFY(itemShown(view, "paymentTitle"));
        QTRY_COMPARE(itemText(findItem(view, "paymentTotal")), panelTotal);
        QMetaObject::invokeMethod(findItem(view, "paymentClose"), "clicked");
        QTRY_VERIFY(!itemShown(view, "paymentTitle"));

        QMetaObject::invokeMethod(findItem(view, "cartPanelClear"), "clicked");
        QTRY_VERIFY(itemShown(view, "cartPanelEmpty"));
        QVERIFY(context->services().get<CartNotifier>().value().items.isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc file is included at the end; without it the
// test's meta-object would be missing at link time.
QTEST_MAIN(TestPhoneTill)
#include "tst_phone_till.moc"
