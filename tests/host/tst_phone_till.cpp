#include "quick_items.h"
#include "running_app.h"

#include "core/data/offline_storage_service.h"
#include "core/utils/formatters.h"
#include "features/billing/providers/cart_provider.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

bool shown(QQuickView* view, const char* name)
{
    QQuickItem* item = findItem(view, name);
    return item && item->isVisible();
}

}  // namespace

// The phone till of the demo restaurant, driven through its page: a product into the cart,
// PAY, a cash sale in the payment sheet and the completion dialog after it.
class TestPhoneTill : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cashSaleFromThePaymentSheet()
    {
        RunningApp app;
        QVERIFY(app.start({400, 800}));
        QQuickView* view = app.view();
        AppContext* context = app.context();

        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "demoButton") && findItem(view, "demoButton")->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, "demoButton"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "openButton") && findItem(view, "openButton")->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, "openButton"), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/billing"), 60000);

        QTRY_VERIFY_WITH_TIMEOUT(shown(view, "phoneProductGrid"), 20000);
        QVERIFY(!findItem(view, "productGrid"));
        QQuickItem* grid = findItem(view, "phoneProductGrid");
        QTRY_VERIFY(grid->property("count").toInt() > 0);
        QVERIFY(!shown(view, "mobileCartBar"));
        const qint64 billsBefore = QCoro::waitFor(context->offlineStorage().getBillsCount());

        QTRY_VERIFY(grid->property("currentItem").value<QQuickItem*>());
        QQuickItem* cell = grid->property("currentItem").value<QQuickItem*>();
        QQuickItem* tile = cell->childItems().value(0);
        QVERIFY(tile && tile->objectName().startsWith("mobileCard_"));
        QMetaObject::invokeMethod(tile, "clicked");
        QTRY_VERIFY(shown(view, "mobileCartBar"));
        QCOMPARE(textOf(findItem(view, "cartBarCount")), QStringLiteral("CART (1 items)"));
        const CartState cart = context->cart().value();
        QCOMPARE(textOf(findItem(view, "cartBarTotal")), Formatters::currency(cart.total()));

        QMetaObject::invokeMethod(findItem(view, "payButton"), "clicked");
        QTRY_VERIFY(shown(view, "paymentTitle"));
        QCOMPARE(textOf(findItem(view, "paymentTitle")), QStringLiteral("Payment"));
        QTRY_VERIFY(!textOf(findItem(view, "paymentTotal")).isEmpty());
        QVERIFY(textOf(findItem(view, "paymentTotal")).startsWith(QStringLiteral("₹")));

        QMetaObject::invokeMethod(findItem(view, "method_cash"), "clicked");
        QTRY_VERIFY(findItem(view, "completeBill")->isEnabled());
        QMetaObject::invokeMethod(findItem(view, "completeBill"), "clicked");

        QTRY_VERIFY_WITH_TIMEOUT(shown(view, "billCompleteTitle"), 20000);
        QTRY_VERIFY(!shown(view, "paymentTitle"));
        QCOMPARE(textOf(findItem(view, "billCompleteTitle")), QStringLiteral("Bill Complete!"));
        QVERIFY(textOf(findItem(view, "billCompleteNumber")).startsWith(QStringLiteral("Bill No: #")));
        QVERIFY(shown(view, "billCompleteSms"));
        QVERIFY(context->cart().value().items.isEmpty());
        QCOMPARE(QCoro::waitFor(context->offlineStorage().getBillsCount()), billsBefore + 1);

        QMetaObject::invokeMethod(findItem(view, "billCompleteNewBill"), "clicked");
        QTRY_VERIFY(!shown(view, "billCompleteTitle"));
        QVERIFY(!shown(view, "mobileCartBar"));
    }
};

QTEST_MAIN(TestPhoneTill)
#include "tst_phone_till.moc"
