#include "live_store_app.h"
#include "till_steps.h"

#include "core/utils/formatters.h"
#include "features/billing/screens/web_cart_section_model.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/billing/providers/cart_provider.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

qint64 storedStock(LiveStoreApp& live, const QString& productId)
{
    const std::optional<StoredDocument> product =
        awaitTask(live.store().getDocument(live.storePath() + "/products/" + productId));
    return product ? product->data.value("stock").toLongLong() : -1;
}

QList<StoredDocument> storedBills(LiveStoreApp& live)
{
    QuerySpec bills;
    bills.path = live.storePath() + "/bills";
    return awaitTask(live.store().runQuery(bills));
}

// The lines of a receipt's text, its ESC/POS commands taken out.
QStringList receiptLines(QByteArray bytes)
{
    static const QList<QByteArray> commands{QByteArray("\x1b\x40", 2), QByteArray("\x1b\x61\x00", 3),
                                            QByteArray("\x1b\x61\x01", 3), QByteArray("\x1b\x45\x00", 3),
                                            QByteArray("\x1b\x45\x01", 3), QByteArray("\x1b\x21\x00", 3),
                                            QByteArray("\x1b\x21\x10", 3), QByteArray("\x1b\x64\x03", 3),
                                            QByteArray("\x1d\x56\x00", 3)};
    for (const QByteArray& command : commands)
        bytes.replace(command, QByteArray());
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
}

// A 32-character line of the receipt's columns: `left` first, `right` flush at the end.
bool isColumnLine(const QString& line, const QString& left, const QString& middle, const QString& right)
{
    return line.size() == 32 && line.startsWith(left) && line.endsWith(right)
           && line.mid(left.size(), 32 - left.size() - right.size()).trimmed() == middle;
}

// The demo restaurant's receipt of one cash line on 58 mm paper: its header, the line at its
// own figures, the total and the cash received, and the demo owner's footer.
void checkReceipt(const QByteArray& bytes, const BillModel& bill, const CartItem& item, qint64 quantity)
{
    QVERIFY(bytes.startsWith(QByteArray("\x1b\x40", 2)));
    QVERIFY(bytes.endsWith(QByteArray("\x1b\x64\x03\x1d\x56\x00", 6)));
    const QStringList lines = receiptLines(bytes);
    QCOMPARE(lines.first(), QStringLiteral("Quelmo Demo Kitchen"));
    QVERIFY(lines.contains(QString(32, QLatin1Char('='))));
    QVERIFY(lines.contains("Bill #" + QString::number(bill.billNumber)));
    QVERIFY(lines.contains(QStringLiteral("Payment: Cash")));

    const qsizetype name = lines.indexOf(item.name);
    QVERIFY2(name > 0, qPrintable(lines.join('|')));
    const QString price = QString::number(qRound64(item.price));
    const QString amount = QString::number(qRound64(item.price * double(quantity)));
    QVERIFY2(isColumnLine(lines.at(name + 1), "  @" + price, "x" + QString::number(quantity), amount),
             qPrintable(lines.at(name + 1)));

    const QString total = "Rs" + QString::number(qRound64(bill.total));
    const auto totalLine = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.startsWith("TOTAL"); });
    QVERIFY(totalLine != lines.cend());
    QVERIFY2(isColumnLine(*totalLine, "TOTAL", QString(), total), qPrintable(*totalLine));
    // The cart panel's cash sale is paid exactly: no change.
    const auto received = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.startsWith("Received"); });
    QVERIFY(received != lines.cend());
    QVERIFY2(isColumnLine(*received, "Received", QString(), total), qPrintable(*received));
    QVERIFY(std::none_of(lines.cbegin(), lines.cend(), [](const QString& l) { return l.startsWith("Change"); }));

    // The footer's dash reaches the printer as UTF-8.
    QVERIFY(bytes.contains(QStringLiteral("Fictional demo receipt — not a valid tax invoice\n").toUtf8()));
}

}

using TillSteps::click;
using TillSteps::textOf;

// The till of a live store on the cloud engine, driven through its page: the sale reaches the
// store of record and its receipt the printer.
class TestLiveTillReceipt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cashSaleIsStoredAndItsReceiptPrinted()
    {
        LiveStoreApp live;
        QVERIFY(live.copied > 0);
        QVERIFY(live.start());
        QQuickView* view = live.app().view();
        AppContext* context = live.app().context();
        CartNotifier& cart = context->services().get<CartNotifier>();
        QVERIFY(!context->database().isDemo());
        QCOMPARE(context->activeStore().storeId(), std::optional<QString>(LiveStoreApp::ownerUid));

        QQuickItem* card = findItem(view, "productGrid")->property("currentItem").value<QQuickItem*>();
        const QString productId = card->objectName().mid(QStringLiteral("productCard_").size());
        const qint64 stockBefore = storedStock(live, productId);
        QVERIFY(stockBefore > 0);
        click(card);
        click(card);
        QTRY_VERIFY(findItem(view, "cartLine_" + productId));
        QCOMPARE(cart.value().items.size(), 1);
        QCOMPARE(cart.value().items.first().quantity, qint64(2));

        // The stepper raises the line past the demo coupons' ₹300 minimum.
        const CartItem item = cart.value().items.first();
        CouponModel chosen;
        TillSteps::raiseLineAndPickCoupon(view, *context, productId, 400, chosen);
        if (QTest::currentTestFailed())
            return;
        const qint64 quantity = cart.value().items.first().quantity;
        const double discount = chosen.calculateDiscount(item.price * quantity);
        QVERIFY(discount > 0);
        QTRY_COMPARE(textOf(findItem(view, "couponValue")), "-" + Formatters::currency(discount));

        auto* panel = findItem(view, "cartPanel")->property("viewModel").value<WebCartSectionModel*>();
        QVERIFY(panel);
        QCOMPARE(panel->sale()->paymentMethod(), PaymentMethod::cash);
        QSignalSpy completed(panel, &WebCartSectionModel::billCompleted);
        QSignalSpy messages(panel, &WebCartSectionModel::message);
        QVERIFY(!awaitTask(live.store().getDocument(live.storePath() + "/counters/billing")));

        // A live sale with an offer is booked by the server's reward-bill function, which the
        // local cloud refuses here (the test's user holds no token it issued): the till says so
        // in the server's own words, and nothing counts as sold.
        click(findItem(view, "checkoutButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 15000);
        QVERIFY(completed.isEmpty());
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Failed to complete bill: The ID token is not valid"));
        QVERIFY(storedBills(live).isEmpty());
        QCOMPARE(storedStock(live, productId), stockBefore);
        QCOMPARE(cart.value().items.size(), 1);
        QCOMPARE(cart.value().couponCode.value_or(QString()), chosen.code);

        // Without the coupon the cash sale goes through under the store's first number.
        click(findItem(view, "couponButton"));
        QTRY_VERIFY(!cart.value().couponCode);
        messages.clear();
        QTRY_VERIFY(findItem(view, "checkoutButton")->isEnabled());
        click(findItem(view, "checkoutButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty() || !messages.isEmpty(), 15000);
        QCOMPARE(messages.isEmpty() ? QString() : messages.first().first().toString(), QString());
        const BillModel bill = completed.first().first().value<BillModel>();
        QCOMPARE(bill.billNumber, qint64(1001));
        QVERIFY(cart.value().items.isEmpty());

        QTRY_COMPARE(storedBills(live).size(), 1);
        const StoredDocument stored = storedBills(live).first();
        QCOMPARE(stored.path, live.storePath() + "/bills/" + bill.id);
        QCOMPARE(stored.data.value("billNumber").toLongLong(), bill.billNumber);
        QCOMPARE(stored.data.value("paymentMethod").toString(), QStringLiteral("cash"));
        QCOMPARE(stored.data.value("items").toList().size(), 1);
        QCOMPARE(stored.data.value("items").toList().first().toMap().value("quantity").toLongLong(), quantity);
        QCOMPARE(stored.data.value("total").toDouble(), bill.total);
        // The counter stands past the bill's number and the 50 the till set aside with it.
        QCOMPARE(awaitTask(live.store().getDocument(live.storePath() + "/counters/billing"))->data.value("billNumber").toLongLong(),
                 bill.billNumber + 50);
        QTRY_COMPARE(storedStock(live, productId), stockBefore - quantity);

        // "Print" in the completion dialog sends the receipt to the raw queue.
        const auto dialogShown = [view] {
            QQuickItem* title = findItem(view, "billCompleteTitle");
            return title && title->isVisible();
        };
        QTRY_VERIFY(dialogShown());
        QCOMPARE(textOf(findItem(view, "billCompleteNumber")), "Bill No: #" + QString::number(bill.billNumber));
        QVERIFY(live.printer->rawJobs.isEmpty());
        click(findItem(view, "billCompletePrint"));
        QTRY_VERIFY(!dialogShown());
        QTRY_COMPARE(live.printer->rawJobs.size(), 1);
        QCOMPARE(live.printer->rawJobs.first().queueName, LiveStoreApp::receiptQueue);
        checkReceipt(live.printer->rawJobs.first().bytes, bill, item, quantity);
        QVERIFY(live.printer->pdfJobs.isEmpty());
    }
};

QTEST_MAIN(TestLiveTillReceipt)
#include "tst_live_till_receipt.moc"
