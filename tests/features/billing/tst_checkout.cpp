/*
 * Tests a sale from the cart to the saved bill and what follows from it: stock, alerts, receipt
 * and the emptied cart. The service under test is built by hand in init(), over a fake bill book
 * and fake receipts, but shares the cart, clock, rights and database of a PermissionTestStore. A
 * test fills the cart, takes a snapshot of it with saleOfCart(), adjusts the sale and passes it to
 * checkout(). The cart can change after the snapshot without changing the sale. Stock and alerts
 * may land after the bill is returned, so they are polled.
 */
#include "cart_lines.h"
#include "fake_bill_book.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/checkout_service.h"
#include "features/notifications/services/notification_firestore_service.h"
#include "features/permissions/permission_test_store.h"
#include "features/products/services/sale_stock.h"

#include "support/task_probe.h"
#include "core/data/app_database.h"
#include "features/permissions/services/module_permission_denied.h"
#include "core/modules/service_set.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QTest>

namespace {

// Without a threshold the product raises no low-stock alert, whatever is left. Without a code its
// tax goes under an empty HSN code.
ProductModel product(const QString& id, double price, qint64 stock, std::optional<qint64> threshold = std::nullopt,
                     std::optional<QString> hsn = std::nullopt)
{
    ProductModel p;
    p.id = id;
    p.name = QStringLiteral("Item ") + id;
    p.price = price;
    p.stock = stock;
    p.lowStockAlert = threshold;
    p.hsnCode = hsn;
    return p;
}

}  // namespace

// The checkout road over a store of its own ("users/store1", owner "owner1"): the bill it
// builds, the save it picks, stock, the cart afterwards, failures and retries, low-stock
// alerts, the receipt and the tax.
class TestCheckout : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    std::shared_ptr<FakeBillBook> m_bills;
    std::shared_ptr<FakeReceipts> m_receipts;
    CartNotifier* m_cart = nullptr;
    // Holds a reference to the cart and pointers into the context of m_store, so it must be
    // destroyed before the store. The order of declaration and cleanup() both see to that.
    std::unique_ptr<CheckoutService> m_checkout;

    CheckoutService::Collaborators collaborators()
    {
        AppContext& context = m_store->context();
        // Filled by position, so the order has to follow the fields of Collaborators. The guard,
        // clock and sale stock are borrowed from the context, while the bill book is shared with
        // the test, which reads its saves.
        return {&context.services().get<const ModuleMutationGuard>(), &context.clock(), m_bills,
                std::make_shared<LowStockNotifier>(context.services().get<const NotificationFirestoreService>()), {},
                &context.services().get<const SaleStock>()};
    }

    BillModel checkout(CheckoutService::Sale sale)
    {
        const std::optional<BillModel> bill =
            awaitTask(m_checkout->completeBill(std::move(sale)));
        // completeBill() gives no bill when another checkout is running. That becomes a
        // std::logic_error, which is no std::runtime_error, so the tests that expect a failed save
        // can't mistake it for one.
        if (!bill)
            throw std::logic_error("the checkout was ignored");
        return *bill;
    }

    CheckoutService::Sale saleOfCart(PaymentMethod method = PaymentMethod::cash)
    {
        CheckoutService::Sale sale;
        sale.sold = m_cart->value();
        sale.method = method;
        sale.receipts = m_receipts;
        return sale;
    }

    qint64 stockOf(const QString& id)
    {
        // Reads the cloud database. data() is dereferenced unchecked, so the product has to be
        // seeded first.
        return awaitTask(Database(m_store->context().database().cloudDatabase()).doc("users/store1/products/" + id).get())
            .data()
            ->value("stock")
            .toLongLong();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_bills = std::make_shared<FakeBillBook>();
        m_receipts = std::make_shared<FakeReceipts>();
        m_cart = &m_store->context().services().get<CartNotifier>();
        // The cart has to be fetched before this, as the service takes it by reference. Each test
        // also gets a new bill book, which is why its first number is 1001.
        m_checkout = std::make_unique<CheckoutService>(collaborators(), *m_cart);
        m_store->signInToStore1();
        m_store->seed("users/store1/products/A", product("A", 50, 10).toFirestore());
        m_store->seed("users/store1/products/B", product("B", 30, 10).toFirestore());
    }
    void cleanup()
    {
        m_checkout.reset();
        m_store.reset();
    }

    void couponSaleBill()
    {
        m_cart->addCartItem(cartLine("A", 50, 2));
        m_cart->addCartItem(cartLine("B", 30, 1));
        m_cart->applyCoupon("SAVE10", "coupon1", 10);
        // Asking for the id before the sale fixes it, and the bill has to carry the same one.
        const QString id = m_checkout->checkoutBillId();
        const BillModel bill = checkout(saleOfCart());

        QCOMPARE(bill.id, id);
        QCOMPARE(bill.billNumber, qint64(1001));
        // 2 at 50 and 1 at 30 make a subtotal of 130; less the coupon's 10 that leaves 120,
        // received in full.
        QCOMPARE(bill.total, 120.0);
        QCOMPARE(bill.subtotal, 130.0);
        QCOMPARE(bill.discount, 10.0);
        QCOMPARE(bill.receivedAmount, std::optional<double>(120.0));
        QCOMPARE(bill.couponId, std::optional<QString>("coupon1"));
        QCOMPARE(bill.couponCode, std::optional<QString>("SAVE10"));
        QCOMPARE(bill.totalTax, 0.0);
        QVERIFY(!bill.gstBreakdown);
        QCOMPARE(bill.date, CheckoutService::dateText(m_store->clock().now()));
        QCOMPARE(m_bills->saves.size(), 1);
        // No customer id on the save means that no credit was booked with it.
        QVERIFY(!m_bills->saves.first().customerId);

        QTRY_COMPARE(stockOf("A"), qint64(8));
        QTRY_COMPARE(stockOf("B"), qint64(9));
        QVERIFY(m_cart->value().items.isEmpty());
        QVERIFY(!m_cart->value().customerId);
        QVERIFY(!m_checkout->hasCheckoutBillId());
    }

    void creditAmounts_data()
    {
        QTest::addColumn<QString>("guest");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("refusal");
        // The total is 500. Amounts of 0 or below count as missing and 600 as too high, while
        // exactly 500 is still allowed. Without a guest even 0 passes, because the check doesn't
        // apply.
        QTest::newRow("zero") << "c1" << 0.0 << CheckoutService::creditAmountMissing;
        QTest::newRow("negative") << "c1" << -5.0 << CheckoutService::creditAmountMissing;
        QTest::newRow("above the total") << "c1" << 600.0 << CheckoutService::creditAmountTooHigh;
        QTest::newRow("the whole total") << "c1" << 500.0 << QString();
        QTest::newRow("part of it") << "c1" << 200.0 << QString();
        QTest::newRow("no guest: not checked") << "" << 0.0 << QString();
    }

    void creditAmounts()
    {
        QFETCH(QString, guest);
        QFETCH(double, amount);
        QFETCH(QString, refusal);
        m_cart->addCartItem(cartLine("A", 50, 10));
        CheckoutService::Sale sale = saleOfCart(PaymentMethod::udhar);
        if (!guest.isEmpty())
            sale.guestId = guest;
        sale.creditAmount = amount;
        QCOMPARE(CheckoutService::creditAmountError(sale).value_or(QString()), refusal);
    }

    void creditSaleGoesToTheLedgerSave()
    {
        m_cart->addCartItem(cartLine("A", 50, 10));
        CheckoutService::Sale sale = saleOfCart(PaymentMethod::udhar);
        // The guest is set on the sale, not in the cart, and still has to reach both the save and
        // the bill.
        sale.guestId = "g1";
        sale.guestName = "Gita";
        sale.creditAmount = 200;
        const BillModel bill = checkout(sale);
        QCOMPARE(m_bills->saves.size(), 1);
        QCOMPARE(m_bills->saves.first().customerId, std::optional<QString>("g1"));
        QCOMPARE(m_bills->saves.first().creditAmount, 200.0);
        // The bill carries the whole 500 as received; the 200 on credit goes to the save as its
        // own amount.
        QCOMPARE(bill.receivedAmount, std::optional<double>(500.0));
        QCOMPARE(bill.customerName, std::optional<QString>("Gita"));
        QCOMPARE(bill.paymentMethod, PaymentMethod::udhar);
    }

    void failedSaveKeepsTheCartAndRetryReusesTheIdAndNumber()
    {
        m_cart->addCartItem(cartLine("A", 50, 2));
        m_cart->setCustomer("c1", "Asha");
        m_cart->applyCoupon("SAVE10", "coupon1", 10);
        const CartState before = m_cart->value();
        m_bills->failNextSave = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, checkout(saleOfCart()));
        // After the failure the cart still has its lines, guest and coupon, the checkout id is
        // kept and stock is untouched, so the same sale can be pressed again.
        QCOMPARE(m_cart->value(), before);
        QVERIFY(m_checkout->hasCheckoutBillId());
        QCOMPARE(stockOf("A"), qint64(10));

        // The number 1001 was taken before the save failed and is used again. The next free number
        // is therefore 1002, not 1003, and the failed try leaves no entry in saves.
        const BillModel bill = checkout(saleOfCart());
        QCOMPARE(m_bills->saves.size(), 1);
        QCOMPARE(bill.billNumber, qint64(1001));
        QCOMPARE(m_bills->nextNumber, qint64(1002));   // one number taken for the one bill
        QCOMPARE(bill.id, m_bills->saves.first().bill.id);
        QTRY_COMPARE(stockOf("A"), qint64(8));

        // The next sale takes a number of its own.
        m_cart->addCartItem(cartLine("B", 30, 1));
        QCOMPARE(checkout(saleOfCart()).billNumber, qint64(1002));
    }

    void secondPressWhileOneRunsIsIgnored()
    {
        // Taking a bill number now waits on the fake clock, which holds the first checkout open
        // while the second is tried.
        m_bills->slowNumbers = &m_store->clock();
        m_cart->addCartItem(cartLine("A", 50, 2));
        TaskProbe<std::optional<BillModel>> first(
            m_checkout->completeBill(saleOfCart()));
        const std::optional<BillModel> second =
            awaitTask(m_checkout->completeBill(saleOfCart()));
        QVERIFY(!second);
        QVERIFY(!first.isDone());
        // The comma expression moves the clock on by a second at every poll and then asks whether
        // the first checkout is done. Without the advance it would never finish.
        QTRY_VERIFY((m_store->clock().advance(std::chrono::seconds(1)), first.isDone()));
        QVERIFY(!first.hasError());
        QCOMPARE(m_bills->saves.size(), 1);
        QCOMPARE(m_bills->nextNumber, qint64(1002));
        QVERIFY(m_cart->value().items.isEmpty());

        // Over, failed or not, the next press runs.
        m_cart->addCartItem(cartLine("A", 50, 1));
        // Back to numbers without a wait: checkout() awaits its task and doesn't move the clock.
        m_bills->slowNumbers = nullptr;
        m_bills->failNextSave = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, checkout(saleOfCart()));
        // The failed try had already taken 1002, and the retry uses it.
        QCOMPARE(checkout(saleOfCart()).billNumber, qint64(1002));
    }

    void withoutTheBillingRightNothingIsSaved()
    {
        m_store->signInToStore1("member1");
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        m_cart->addCartItem(cartLine("A", 50, 2));
        // The refusal comes before the save and before the cart is touched, so the sale is still
        // there afterwards.
        QVERIFY_THROWS_EXCEPTION(ModulePermissionDenied, checkout(saleOfCart()));
        QVERIFY(m_bills->saves.isEmpty());
        QVERIFY(m_cart->value().isNotEmpty());
    }

    // A cashier may sell but not edit products: the sale lowers stock all the same, and the
    // combo line's failed decrement (its id names no product) leaves the sale as it was.
    void cashierSaleLowersStock()
    {
        m_store->signInToStore1("member1");
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::cashier).toFirestore());
        m_cart->addCartItem(cartLine("A", 50, 2));
        m_cart->addCartItem(cartLine("combo_1", 99, 1));
        const BillModel bill = checkout(saleOfCart());
        QCOMPARE(m_bills->saves.size(), 1);
        // 2 at 50 and the combo at 99 make 199. The combo line counts in the total although no
        // stock goes with it.
        QCOMPARE(bill.total, 199.0);
        QVERIFY(m_cart->value().items.isEmpty());
        QTRY_COMPARE(stockOf("A"), qint64(8));
    }

    void itemsAddedMeanwhileStay()
    {
        m_cart->addCartItem(cartLine("A", 50, 2));
        m_cart->setCustomer("c1", "Asha");
        // The snapshot is taken before B is added, so only A is sold. B stays, and because the
        // cart isn't empty the guest stays with it.
        const CheckoutService::Sale sale = saleOfCart();
        m_cart->addCartItem(cartLine("B", 30, 1));
        checkout(sale);
        QCOMPARE(m_cart->value().items.size(), 1);
        QCOMPARE(m_cart->value().items.first().productId, QString("B"));
        QCOMPARE(m_cart->value().customerId, std::optional<QString>("c1"));
    }

    void lowStock_data()
    {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<std::optional<qint64>>("threshold");
        QTest::addColumn<qint64>("sold");
        QTest::addColumn<qint64>("remaining");   // -1: no alert
        // An alert needs a rest from 0 up to the threshold: 10 - 5 = 5 and 10 - 10 = 0 raise one,
        // 10 - 4 = 6 is too many, and 10 - 12 = -2 is below the range. Without a threshold even 0
        // raises none.
        QTest::newRow("down to the threshold") << qint64(10) << std::optional<qint64>(5) << qint64(5) << qint64(5);
        QTest::newRow("above the threshold") << qint64(10) << std::optional<qint64>(5) << qint64(4) << qint64(-1);
        QTest::newRow("down to zero") << qint64(10) << std::optional<qint64>(5) << qint64(10) << qint64(0);
        QTest::newRow("below zero") << qint64(10) << std::optional<qint64>(5) << qint64(12) << qint64(-1);
        QTest::newRow("no threshold") << qint64(1) << std::optional<qint64>() << qint64(1) << qint64(-1);
    }

    void lowStock()
    {
        QFETCH(qint64, stock);
        QFETCH(std::optional<qint64>, threshold);
        QFETCH(qint64, sold);
        QFETCH(qint64, remaining);
        const QList<LowStockAlert> alerts =
            LowStockAlert::forSale({cartLine("A", 50, sold), cartLine("unknown", 1, 1)}, {product("A", 50, stock, threshold)});
        if (remaining < 0) {
            QVERIFY(alerts.isEmpty());
            return;
        }
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().title(), QString("Low stock alert for Item A"));
        // The 5 is fixed in the text, so a row that expects an alert must use a threshold of 5.
        QCOMPARE(alerts.first().body(), QString("Only %1 left in stock (threshold: 5)").arg(remaining));
    }

    void lowStockAlertReachesTheUser()
    {
        m_cart->addCartItem(cartLine("A", 50, 5));
        CheckoutService::Sale sale = saleOfCart();
        // The threshold comes with the products of the sale; the record of A seeded in init() has
        // none. 10 - 5 = 5 meets it.
        sale.products = {product("A", 50, 10, 5)};
        sale.lowStockRecipient = "owner1";
        checkout(sale);
        const Query notifications = Database(m_store->context().database().cloudDatabase()).collection("users/owner1/notifications");
        QTRY_COMPARE(awaitTask(notifications.get()).docs().size(), 1);
        const QVariantMap document = *awaitTask(notifications.get()).docs().first().data();
        QCOMPARE(document.value("body").toString(), QString("Only 5 left in stock (threshold: 5)"));
        QCOMPARE(document.value("type").toString(), QString("alert"));
        QCOMPARE(document.value("read").toBool(), false);
        QCOMPARE(document.value("data").toMap().value("route").toString(), QString("/product/A"));
    }

    void receiptOnlyWithAutomaticPrinting()
    {
        m_cart->addCartItem(cartLine("A", 50, 1));
        // autoPrint is off unless the sale sets it, so this first checkout must print nothing.
        checkout(saleOfCart());
        QVERIFY(m_receipts->printed.isEmpty());
        m_cart->addCartItem(cartLine("A", 50, 1));
        CheckoutService::Sale sale = saleOfCart();
        sale.autoPrint = true;
        const BillModel bill = checkout(sale);
        QCOMPARE(m_receipts->printed.size(), 1);
        QCOMPARE(m_receipts->printed.first().id, bill.id);
    }

    void taxWhenGstIsOn()
    {
        m_cart->addCartItem(cartLine("A", 50, 2));   // HSN 9963
        m_cart->addCartItem(cartLine("B", 30, 1));   // HSN 2106
        m_cart->addCartItem(cartLine("C", 20, 1));   // no HSN
        m_cart->applyCoupon("SAVE20", "coupon1", 20);
        UserSettings settings;
        settings.gstEnabled = true;
        settings.taxRate = 5;
        CheckoutService::Sale sale = saleOfCart();
        // The codes come from the products given here. C has none and falls under the empty code,
        // which sorts before 2106 and 9963.
        sale.tax = SaleTax::of(sale.sold,
                               {product("A", 50, 10, {}, "9963"), product("B", 30, 10, {}, "2106"), product("C", 20, 10)},
                               settings);
        const BillModel bill = checkout(sale);
        // With tax the subtotal is what remains after the discount: 150 - 20 = 130. 5 percent of
        // that is 6.5, split evenly into 3.25 and 3.25, and 130 + 6.5 = 136.5.
        QCOMPARE(bill.subtotal, 130.0);
        QCOMPARE(bill.discount, 20.0);
        QCOMPARE(bill.totalTax, 6.5);
        QCOMPARE(bill.cgst, 3.25);
        QCOMPARE(bill.sgst, 3.25);
        QCOMPARE(bill.total, 136.5);
        QCOMPARE(bill.receivedAmount, std::optional<double>(136.5));
        QVERIFY(bill.gstBreakdown);
        QCOMPARE(bill.gstBreakdown->size(), 3);
        double taxable = 0;
        double tax = 0;
        for (const GstLineItem& item : *bill.gstBreakdown) {
            QCOMPARE(item.gstRate, 5.0);
            taxable += item.taxableAmount;
            tax += item.cgst + item.sgst;
        }
        QCOMPARE(taxable, 130.0);
        QCOMPARE(tax, 6.5);
        QCOMPARE(bill.gstBreakdown->at(0).hsnCode, QString());       // codes in order
        QCOMPARE(bill.gstBreakdown->at(2).hsnCode, QString("9963"));
        // Its share of the taxable amount, to the paisa: what the other lines leave of 130.
        QCOMPARE(bill.gstBreakdown->at(0).taxableAmount, 17.33);
        // The discount is spread by value: 100 / 150 of 130 is 86.67, 30 / 150 is 26 and 20 / 150
        // is 17.33. Rounded, the three still add up to 130.
        QCOMPARE(bill.gstBreakdown->at(2).taxableAmount, 86.67);

        // With GST off there is no tax at all rather than a tax of 0, and the bill then has no
        // breakdown.
        settings.gstEnabled = false;
        QVERIFY(!SaleTax::of(sale.sold, {}, settings));
    }

    void creditLimitIsTheTotalWithTax()
    {
        m_cart->addCartItem(cartLine("A", 100, 1));
        UserSettings settings;
        settings.taxRate = 5;
        CheckoutService::Sale sale = saleOfCart(PaymentMethod::udhar);
        sale.guestId = "g1";
        // No products are needed for the tax: 100 plus 5 percent makes a limit of 105. gstEnabled
        // is left at its default, which has to be on for this to hold. 105 itself is allowed and
        // 105.01 is refused.
        sale.tax = SaleTax::of(sale.sold, {}, settings);
        sale.creditAmount = 105;
        QCOMPARE(CheckoutService::creditAmountError(sale), std::nullopt);
        sale.creditAmount = 105.01;
        QCOMPARE(CheckoutService::creditAmountError(sale), std::optional<QString>(CheckoutService::creditAmountTooHigh));
    }
};

// No test here needs a GUI, so the guiless main is enough. The moc include has to follow the
// class, as its Q_OBJECT is in this .cpp.
QTEST_GUILESS_MAIN(TestCheckout)
#include "tst_checkout.moc"
