/*
 * Checks how an order becomes a bill, at two depths. The earlier cases run a service over a fake
 * bill book, so the saves, the next number and the activity count can be read straight back. The
 * last two groups build a whole till instead, with its own services, clock and link, and read the
 * stored documents once pending work has settled. Small builders make the orders and requests, and
 * the usual order's round 700 lets expected amounts be worked out by hand. The calls are
 * coroutines, so a test awaits them, probes them or drives them with a clock.
 */
#include "fake_bill_book.h"
#include "till_on_engines.h"
#include "features/billing/services/billing_service.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/module_permission_denied.h"
#include "core/modules/service_set.h"
#include "features/khata/services/loyalty_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/utils/money.h"
#include "core/data/storage/order_bill_commit.h"

namespace {

OrderItem orderLine(const QString& productId, double price, qint64 quantity)
{
    OrderItem line;
    line.productId = productId;
    // The name follows from the id, so the line for A must come out on the bill as "Item A".
    line.name = QStringLiteral("Item ") + productId;
    line.price = price;
    line.quantity = quantity;
    line.unit = QStringLiteral("plate");
    return line;
}

// Table, waiter and order number are fixed because later checks compare them literally, such as
// t4, w1 and the 7 in the already-billed message. Two orders built with different ids still share
// number 7, so only the id tells them apart.
OrderModel tableOrder(QList<OrderItem> lines, const QString& id = QStringLiteral("o1"))
{
    OrderModel order;
    order.id = id;
    order.orderNumber = 7;
    order.items = std::move(lines);
    order.tableId = QStringLiteral("t4");
    order.tableName = QStringLiteral("Table 4");
    order.waiterId = QStringLiteral("w1");
    order.waiterName = QStringLiteral("Ravi");
    order.orderType = OrderType::dineIn;
    return order;
}

// 700 on the order: 10 × 50 and 2 × 100.
// The bill a call for an order that has one is refused with, run on `clock`; none when the
// call succeeds or fails otherwise.
std::optional<BillModel> refusedWith(QCoro::Task<BillModel> call, FakeClock& clock)
{
    TaskProbe<BillModel> probe(std::move(call));
    // The call can wait on the fake clock, so the clock is driven until the probe has finished;
    // the error must not be read before that.
    ClockRuns::finish(probe, clock);
    try {
        // The kept exception is thrown again so that its type can choose the handler. A caller
        // that gets nullopt cannot tell a success from an unrelated error.
        if (probe.error())
            std::rethrow_exception(probe.error());
    } catch (const OrderAlreadyBilled& refusal) {
        return refusal.landed();
    } catch (...) {
    }
    return std::nullopt;
}

OrderModel order700(const QString& id = QStringLiteral("o1"))
{
    return tableOrder({orderLine("A", 50, 10), orderLine("B", 100, 2)}, id);
}

// Also the base that paidBy changes. No discount, charge or tax is set, so the credit owed is the
// order's full 700.
BillingService::OrderBill creditFor(const OrderModel& order)
{
    BillingService::OrderBill request;
    request.order = order;
    request.paymentMethod = PaymentMethod::udhar;
    request.customerId = QStringLiteral("g1");
    request.customerName = QStringLiteral("Gita");
    return request;
}

// The order of 700 paid by the method, for the guest Gita or for nobody.
BillingService::OrderBill paidBy(PaymentMethod method, bool withGuest)
{
    // Without a guest only the id is cleared; the name Gita stays on the request. The refusal of
    // credit owed by nobody therefore has to look at the id, not at the name.
    BillingService::OrderBill request = creditFor(order700());
    request.paymentMethod = method;
    if (!withGuest)
        request.customerId.reset();
    return request;
}

// The reward function as the server runs it: the bill goes into the store under its own id.
CloudFunctionHelper::Transport rewardFunction(std::shared_ptr<Database> records, std::shared_ptr<QList<QVariantMap>> calls)
{
    return [records, calls](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
        // Recorded before the name is checked, so a call to another function counts too and would
        // upset a test that expects exactly one.
        calls->append(data);
        if (name != QStringLiteral("saveRewardBill"))
            throw std::runtime_error("no such function");
        QVariantMap bill = data.value("bill").toMap();
        // take() removes the id from the map: it becomes part of the document's path and is not
        // stored as a field.
        const QString id = bill.take("id").toString();
        // The bill arrives with its time as ISO text, while the stored document gets a Timestamp.
        // Text that cannot be parsed falls back to a default Timestamp instead of failing the
        // call.
        const std::optional<Timestamp> createdAt = Timestamp::fromIsoString(bill.value("createdAt").toString());
        bill.insert("createdAt", QVariant::fromValue(createdAt.value_or(Timestamp())));
        const DocumentReference document = records->doc(store + "bills/" + id);
        // Arguments and captures are read before this first suspension, and afterwards the
        // coroutine touches only its own locals. Keep it that way: the parameters are references
        // and the captures live in the closure, and the coroutine frame keeps neither alive.
        co_await document.set(bill);
        QVariantMap reply;
        reply.insert("success", true);
        co_return reply;
    };
}

}  // namespace

// An order billed when its guests pay: the amounts, the lines and the order's fields on the
// bill, the save road by payment, the right to bill, and one bill per order however often it
// is asked for, on the demo engine and on the cloud client with its link up or cut.
class TestOrderBills : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Shared with the service, so a test can set the fake's switches and read its saves while the
    // service is using it.
    std::shared_ptr<FakeBillBook> m_bills;
    // Counts the service's activity callbacks: one for a bill that went through, none for a
    // refusal or a failed save.
    int m_activity = 0;
    std::unique_ptr<BillingService> m_service;

    // Waits for the task and returns its bill. An error in the call comes out here as an
    // exception, which the tests for a missing right and a failed save rely on.
    BillModel bill(BillingService::OrderBill request)
    {
        return awaitTask(m_service->createBillFromOrder(std::move(request)));
    }

    // A second service over the same storage and store, with a bill book object of its own and an
    // empty activity callback. A bill it finds cannot have been remembered by the first service
    // object alone.
    static BillingService serviceOf(AppContext& context)
    {
        return BillingService({&context.services().get<const ModuleMutationGuard>(), &context.clock(),
                               std::make_shared<OfflineBillBook>(context.offlineStorage(), context.activeStore(),
                                                                 context.services().get<const LoyaltyService>()),
                               {}});
    }

private slots:
    // Qt Test runs this before each test function and each data row, on one and the same test
    // object. All state is therefore built anew, so that bill numbers start at 1001 again and
    // saves of an earlier row do not count.
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_bills = std::make_shared<FakeBillBook>();
        m_activity = 0;
        AppContext& context = m_store->context();
        m_service = std::make_unique<BillingService>(BillingService::Collaborators{
            &context.services().get<const ModuleMutationGuard>(), &context.clock(), m_bills, [this] { ++m_activity; }});
        m_store->signInToStore1();
    }
    void cleanup()
    {
        // The service goes first because it was given plain addresses of the guard and the clock
        // that belong to the store's context.
        m_service.reset();
        m_store.reset();
    }

    void amounts_data()
    {
        QTest::addColumn<QList<OrderItem>>("lines");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("serviceCharge");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("subtotal");
        // The total is the subtotal less the discount plus the charge, and the charge is taken on
        // the undiscounted subtotal. Here 2 × 250 + 5 × 100 = 1,000, less 100, plus 100, is 1,000
        // again; a charge on the discounted 900 would give 990.
        QTest::newRow("1,000, discount 100, 10 %")
            << QList<OrderItem>{orderLine("A", 250, 2), orderLine("B", 100, 5)} << 100.0 << 10.0 << 100.0 << 1000.0
            << 1000.0;
        QTest::newRow("no discount, no service charge")
            << QList<OrderItem>{orderLine("A", 45.5, 2)} << 0.0 << 0.0 << 0.0 << 91.0 << 91.0;
        QTest::newRow("service charge on the order total, before the discount")
            << QList<OrderItem>{orderLine("A", 200, 1)} << 50.0 << 5.0 << 10.0 << 160.0 << 200.0;
        // 200 − 205 + 10 = 5. The sign is judged on the final total, so a discount above the
        // subtotal passes when the charge makes up for it.
        QTest::newRow("the service charge keeps a large discount above zero")
            << QList<OrderItem>{orderLine("A", 200, 1)} << 205.0 << 5.0 << 10.0 << 5.0 << 200.0;
        // Stored to the paisa, halves away from zero: 943.65 + 5 % is 990.8325.
        QTest::newRow("a 5 % charge in paise")
            << QList<OrderItem>{orderLine("A", 314.55, 3)} << 0.0 << 5.0 << 47.18 << 990.83 << 943.65;
        // 5 % of 311.50 is 15.575, stored as 15.58, and 327.075 becomes 327.08. A double cannot
        // hold such halves exactly, so the rounding must cope with a value that lies a hair beside
        // the half.
        QTest::newRow("a half paisa of charge goes up")
            << QList<OrderItem>{orderLine("A", 311.5, 1)} << 0.0 << 5.0 << 15.58 << 327.08 << 311.5;
        // 100 less 33.333… is rounded to 66.67, and the bill's discount to 33.33, so the two
        // printed figures still add up to 100.
        QTest::newRow("a coupon of a third")
            << QList<OrderItem>{orderLine("A", 100, 1)} << (100.0 / 3) << 0.0 << 0.0 << 66.67 << 100.0;
    }
    void amounts()
    {
        QFETCH(QList<OrderItem>, lines);
        QFETCH(double, discount);
        QFETCH(double, percent);
        QFETCH(double, serviceCharge);
        QFETCH(double, total);
        QFETCH(double, subtotal);
        BillingService::OrderBill request;
        request.order = tableOrder(lines);
        request.discount = discount;
        request.serviceChargePercent = percent;
        const BillModel made = bill(request);

        QCOMPARE(made.serviceCharge, serviceCharge);
        QCOMPARE(made.total, total);
        QCOMPARE(made.subtotal, subtotal);
        QCOMPARE(made.discount, Money::roundToPaise(discount));
        // The test gives no received amount, yet the bill counts the whole total as received.
        QCOMPARE(made.receivedAmount, std::optional<double>(total));
        QCOMPARE(made.totalTax, 0.0);
        QCOMPARE(made.cgst, 0.0);
        // Without tax on the request the breakdown is absent, not an empty list.
        QVERIFY(!made.gstBreakdown);
        QCOMPARE(m_bills->saves.size(), 1);
        QCOMPARE(m_bills->saves.first().bill, made);
    }

    // With the store's GST on, an order's bill is taxed as the till taxes a sale: the store rate
    // on the total before tax (after the discount, with the service charge), split into two
    // equal halves in paise, its lines' shares adding up to it; with GST off, none.
    void gstOnTheOrderBill_data()
    {
        QTest::addColumn<bool>("gstOn");
        QTest::addColumn<double>("cgst");
        QTest::addColumn<double>("total");
        // Half of 5 % on 990.83 is 24.77075, so each half is 24.77 and the tax 49.54. 990.83 +
        // 49.54 = 1,040.37.
        QTest::newRow("GST on, 5 %") << true << 24.77 << 1040.37;
        QTest::newRow("GST off") << false << 0.0 << 990.83;
    }
    void gstOnTheOrderBill()
    {
        QFETCH(bool, gstOn);
        QFETCH(double, cgst);
        QFETCH(double, total);
        BillingService::OrderBill request;
        // Three plates at 314.55 over two lines make 943.65, or 990.83 with the charge. The odd
        // paise do not divide evenly between the lines, which gives the adding-up checks below
        // something to catch.
        request.order = tableOrder({orderLine("A", 314.55, 2), orderLine("B", 314.55, 1)});
        request.serviceChargePercent = 5;
        UserSettings settings;
        settings.gstEnabled = gstOn;
        settings.taxRate = 5;
        QList<CartItem> lines;
        for (const OrderItem& line : request.order.items)
            lines.append(line.toCartItem());
        // The caller works out the total before tax and the tax on it, and hands the tax in with
        // the request. The 5 here has to match serviceChargePercent above, or the tax would rest
        // on a different amount from the bill's.
        const double beforeTax = BillingService::orderBillTotal(request.order.total(), 0, 5);
        QCOMPARE(beforeTax, 990.83);
        // Only A has a product with an HSN code. B is left without one and must still get its
        // share and its own line in the breakdown.
        ProductModel a;
        a.id = QStringLiteral("A");
        a.hsnCode = QStringLiteral("996331");
        request.tax = SaleTax::onAmount(beforeTax, lines, {a}, settings);
        const BillModel made = bill(request);

        QCOMPARE(made.cgst, cgst);
        QCOMPARE(made.sgst, cgst);
        QCOMPARE(made.totalTax, 2 * cgst);
        QCOMPARE(made.total, total);
        QCOMPARE(made.receivedAmount, std::optional<double>(total));
        // Compared in whole paise, because sums of doubles can differ in their last bits: 99083 +
        // 4954 = 104037.
        QCOMPARE(Money::paise(made.total), Money::paise(beforeTax) + Money::paise(made.totalTax));
        QCOMPARE(made.gstBreakdown.has_value(), gstOn);
        // With GST off there is no breakdown, and the loop below would dereference an empty
        // optional.
        if (!gstOn)
            return;
        // Shares rounded line by line can drift a paisa from the bill's own figure, so both sums
        // are taken as integers and must match exactly.
        qint64 taxable = 0, halves = 0;
        for (const GstLineItem& line : *made.gstBreakdown) {
            QCOMPARE(line.gstRate, 5.0);
            taxable += Money::paise(line.taxableAmount);
            halves += Money::paise(line.cgst);
        }
        QCOMPARE(made.gstBreakdown->size(), 2);
        QCOMPARE(taxable, Money::paise(beforeTax));
        QCOMPARE(halves, Money::paise(cgst));
    }

    void theOrderOnTheBill()
    {
        // A fixed evening time makes both the date text and the creation time known, and shows
        // that they come from this clock and not from the machine's.
        m_store->clock().set(Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(21, 15))));
        OrderModel order = order700();
        // Replaces the builder's dine-in, so a bill that ignored the order's type would be
        // noticed.
        order.orderType = OrderType::takeaway;
        BillingService::OrderBill request;
        request.order = order;
        request.paymentMethod = PaymentMethod::upi;
        request.customerId = QStringLiteral("g2");
        request.customerName = QStringLiteral("Meena");
        const BillModel made = bill(request);

        QCOMPARE(made.id, QString("order_bill_o1"));
        QCOMPARE(made.billNumber, qint64(1001));
        QCOMPARE(made.items.size(), 2);
        QCOMPARE(made.items.at(0), (CartItem{"A", "Item A", 50, 10, "plate"}));
        QCOMPARE(made.items.at(1), (CartItem{"B", "Item B", 100, 2, "plate"}));
        QCOMPARE(made.paymentMethod, PaymentMethod::upi);
        QCOMPARE(made.customerId, std::optional<QString>("g2"));
        QCOMPARE(made.customerName, std::optional<QString>("Meena"));
        QCOMPARE(made.date, QString("2026-03-07"));
        QCOMPARE(made.createdAt, m_store->clock().now());
        QCOMPARE(made.orderId, std::optional<QString>("o1"));
        QCOMPARE(made.tableId, std::optional<QString>("t4"));
        QCOMPARE(made.tableName, std::optional<QString>("Table 4"));
        QCOMPARE(made.waiterId, std::optional<QString>("w1"));
        QCOMPARE(made.waiterName, std::optional<QString>("Ravi"));
        QCOMPARE(made.orderType, std::optional<QString>("takeaway"));
        QVERIFY(!m_bills->saves.first().customerId);   // not a credit sale: no ledger
        QCOMPARE(m_activity, 1);
    }

    void saveRoadByPayment_data()
    {
        QTest::addColumn<PaymentMethod>("method");
        QTest::addColumn<bool>("withGuest");
        QTest::addColumn<bool>("credit");
        QTest::newRow("credit with a guest") << PaymentMethod::udhar << true << true;
        // Paying on credit, not naming a guest, is what sends a sale to a ledger: this row must
        // reach the book with no customer and a credit of 0.
        QTest::newRow("cash with a guest") << PaymentMethod::cash << true << false;
        QTest::newRow("cash without a guest") << PaymentMethod::cash << false << false;
    }
    void saveRoadByPayment()
    {
        QFETCH(PaymentMethod, method);
        QFETCH(bool, withGuest);
        QFETCH(bool, credit);
        BillingService::OrderBill request = paidBy(method, withGuest);
        bill(request);
        QCOMPARE(m_bills->saves.size(), 1);
        const FakeBillBook::Save save = m_bills->saves.first();
        QCOMPARE(save.customerId.has_value(), credit);
        // The whole total goes on the guest's ledger.
        QCOMPARE(save.creditAmount, credit ? 700.0 : 0.0);
    }

    void rewardBillsKeepTheirOrdersId_data()
    {
        QTest::addColumn<QString>("coupon");   // empty: none
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("id");
        // A coupon or loyalty points put the bill under reward_order_ and the order's id. The
        // plain row carries the same discount of 50 and keeps order_bill_, so a discount alone
        // does not decide it.
        QTest::newRow("coupon") << "c1" << qint64(0) << "reward_order_o1";
        QTest::newRow("points") << QString() << qint64(20) << "reward_order_o1";
        QTest::newRow("plain") << QString() << qint64(0) << "order_bill_o1";
    }
    void rewardBillsKeepTheirOrdersId()
    {
        QFETCH(QString, coupon);
        QFETCH(qint64, points);
        QFETCH(QString, id);
        const std::optional<QString> couponId = coupon.isEmpty() ? std::nullopt : std::optional<QString>(coupon);
        BillingService::OrderBill request;
        request.order = order700();
        request.couponId = couponId;
        request.couponCode = couponId ? std::optional<QString>("SAVE50") : std::nullopt;
        request.loyaltyPoints = points;
        request.discount = 50;
        // The loyalty discount is already contained in discount and is not taken off again: the
        // points row has 50 in both fields and still totals 700 − 50 = 650.
        request.loyaltyDiscount = points > 0 ? 50 : 0;
        const BillModel made = bill(request);
        QCOMPARE(made.id, id);
        QCOMPARE(made.couponId, couponId);
        QCOMPARE(made.couponCode, request.couponCode);
        QCOMPARE(made.loyaltyPoints, points);
        QCOMPARE(made.loyaltyDiscount, request.loyaltyDiscount);
        QCOMPARE(made.total, 650.0);
    }

    // The service's own checks, whatever the page let through: a bill below zero, or credit owed
    // by nobody, is refused before a number is taken or anything saved.
    void impossibleBillsAreRefused_data()
    {
        QTest::addColumn<PaymentMethod>("method");
        QTest::addColumn<bool>("withGuest");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("credit without a guest") << PaymentMethod::udhar << false << 0.0 << 0.0
                                                << BillingService::creditNeedsCustomer;
        QTest::newRow("a discount above the order") << PaymentMethod::cash << true << 750.0 << 0.0
                                                    << BillingService::negativeTotal;
        // The charge raises 700 to 770, so 771 leaves −1. A check that compared the discount with
        // the order plus its charge and one that looked at the final total agree here.
        QTest::newRow("a discount above the order and its charge") << PaymentMethod::upi << false << 771.0 << 10.0
                                                                   << BillingService::negativeTotal;
        QTest::newRow("credit below zero") << PaymentMethod::udhar << true << 701.0 << 0.0 << BillingService::negativeTotal;
        // A total of 0 is still a bill; only less than that is refused. The empty refusal text
        // marks the row that must succeed.
        QTest::newRow("exactly zero") << PaymentMethod::cash << false << 700.0 << 0.0 << QString();
    }
    void impossibleBillsAreRefused()
    {
        QFETCH(PaymentMethod, method);
        QFETCH(bool, withGuest);
        QFETCH(double, discount);
        QFETCH(double, percent);
        QFETCH(QString, refusal);
        BillingService::OrderBill request = paidBy(method, withGuest);
        request.discount = discount;
        request.serviceChargePercent = percent;
        // A probe instead of bill(), because the text of the error is checked and not only its
        // type.
        TaskProbe<BillModel> made(m_service->createBillFromOrder(request));
        QTRY_VERIFY(made.isDone());
        if (refusal.isEmpty()) {
            QVERIFY2(!made.hasError(), qPrintable(made.errorText()));
            QCOMPARE(made.value().total, 0.0);
            QCOMPARE(m_bills->saves.size(), 1);
            return;
        }
        QVERIFY(made.errorText().contains(refusal));
        QVERIFY(m_bills->saves.isEmpty());
        QCOMPARE(m_bills->nextNumber, qint64(1001));
        QCOMPARE(m_activity, 0);
    }

    void aRefusalWritesNothing()
    {
        // The user is signed out after the service was built, so the right to bill has to be
        // looked up at the call and not kept from construction.
        m_store->user.uid.reset();
        BillingService::OrderBill request;
        request.order = order700();
        QVERIFY_THROWS_EXCEPTION(ModulePermissionDenied, bill(request));
        QVERIFY(m_bills->saves.isEmpty());
        QCOMPARE(m_bills->nextNumber, qint64(1001));
        QCOMPARE(m_activity, 0);
    }

    void aFailedSaveReachesTheCaller()
    {
        // Fails one save only, so the repeat below goes through. The failed try must not leave the
        // order marked as billed or in progress, or that repeat would be refused.
        m_bills->failNextSave = true;
        BillingService::OrderBill request;
        request.order = order700();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bill(request));
        QCOMPARE(m_activity, 0);
        // Asked again, the order is billed (the number of the failed try is not reused).
        const BillModel made = bill(request);
        QCOMPARE(made.id, QString("order_bill_o1"));
        QCOMPARE(m_bills->saves.size(), 1);
    }

    // The order page gives up waiting and asks again while the first call still runs.
    void overlappingCallsGiveOneBill()
    {
        // Numbers now wait on the clock, which holds the first call open while the second one
        // starts.
        m_bills->slowNumbers = &m_store->clock();
        BillingService::OrderBill request;
        request.order = order700();
        TaskProbe<BillModel> first(m_service->createBillFromOrder(request));
        TaskProbe<BillModel> second(m_service->createBillFromOrder(request));
        BillingService::OrderBill other;
        // The same order number 7 under another id. Calls are held back per id, so this order must
        // get its bill alongside o1.
        other.order = order700(QStringLiteral("o2"));
        TaskProbe<BillModel> otherOrder(m_service->createBillFromOrder(other));
        // Each turn lets ready work run and then moves the clock by a second. The limit of ten
        // turns makes a call that hangs fail a check below instead of blocking the run.
        for (int tick = 0; tick < 10 && !(first.isDone() && otherOrder.isDone()); ++tick) {
            QCoreApplication::processEvents();
            m_store->clock().advance(std::chrono::seconds(1));
        }
        QTRY_VERIFY(second.isDone());
        QVERIFY2(!first.hasError(), qPrintable(first.errorText()));
        // The second call finds the first one's bill and is told the order is billed.
        QCOMPARE(second.errorText(), QString("Order #%1 is already billed.").arg(order700().orderNumber));
        QCOMPARE(m_bills->saves.size(), 2);
        // Three calls used two numbers, 1001 and 1002; the refused one took none.
        QCOMPARE(m_bills->nextNumber, qint64(1003));
        QCOMPARE(otherOrder.value().id, QString("order_bill_o2"));
    }

    // Through the app's own bill book: a credit bill for guest G books the bill, the raised
    // balance and the purchase entry together; asked again for the order, the till refuses it as
    // billed, carrying the same bill, with no second number, write or ledger entry.
    void creditBillOnceOnEachEngine_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Link>("link");
        QTest::newRow("demo engine") << Engine::demo << Link::up;
        QTest::newRow("cloud, online") << Engine::cloud << Link::up;
        QTest::newRow("cloud, offline") << Engine::cloud << Link::cut;
        QTest::newRow("cloud, answer lost") << Engine::cloud << Link::losesAnswer;
    }
    void creditBillOnceOnEachEngine()
    {
        QFETCH(Engine, engine);
        QFETCH(Link, link);
        Till till(engine);
        till.setLink(link);
        BillingService& service = till.context->services().get<BillingService>();
        const BillModel first = till.run(service.createBillFromOrder(creditFor(order700())));
        // Asked under the same link as the first call, so with the link cut the earlier bill has
        // to be found in what the device itself holds.
        const std::optional<BillModel> again = refusedWith(service.createBillFromOrder(creditFor(order700())), till.clock);
        QCOMPARE(first.id, QString("order_bill_o1"));
        QCOMPARE(first.billNumber, counterBefore + 1);
        QVERIFY(again);
        QCOMPARE(again->id, first.id);
        QCOMPARE(again->billNumber, first.billNumber);
        QCOMPARE(again->total, 700.0);

        // The link comes back and pending work runs before the stored documents are read, since a
        // bill made while cut off cannot have reached the cloud earlier.
        till.setLink(Link::up);
        till.settle();
        // Another service (another page of the app) finds the order's bill as well.
        BillingService another = serviceOf(*till.context);
        const std::optional<BillModel> later = refusedWith(another.createBillFromOrder(creditFor(order700())), till.clock);
        QVERIFY(later);
        QCOMPARE(later->billNumber, first.billNumber);
        till.settle();

        const QList<DocumentSnapshot> bills = till.storedAll(store + "bills");
        QCOMPARE(bills.size(), 1);
        const QVariantMap stored = till.stored(store + "bills/order_bill_o1").value_or(QVariantMap());
        QCOMPARE(stored.value("billNumber").toLongLong(), counterBefore + 1);
        QCOMPARE(stored.value("total").toDouble(), 700.0);
        QCOMPARE(stored.value("creditAmount").toDouble(), 700.0);
        QCOMPARE(stored.value("orderId").toString(), QString("o1"));
        // A bill without tax leaves the field out instead of storing a zero.
        QVERIFY(!stored.contains("totalTax"));
        // One number; when the store gave it, with 50 set aside for the till to number on its own.
        const auto counterNow = [&] {
            till.settle();
            return till.stored(store + "counters/billing")->value("billNumber").toLongLong();
        };
        // Each try settles the till again, so the check can wait for a reservation still on its
        // way. Any other value, such as two above the start, means that a repeat took a number.
        QTRY_VERIFY(counterNow() == counterBefore + 1 || counterNow() == counterBefore + 1 + 50);
        // Exactly one credit of 700: a repeat that was booked again would bring this to 1,400.
        QCOMPARE(till.stored(store + "customers/g1")->value("balance").toDouble(), 700.0);
        const QList<DocumentSnapshot> entries = till.storedAll(store + "transactions");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().data()->value("billId").toString(), QString("order_bill_o1"));
        QCOMPARE(entries.first().data()->value("amount").toDouble(), 700.0);
        QCOMPARE(entries.first().data()->value("type").toString(), QString("purchase"));
    }

    // A coupon bill goes to the reward function, under the order's reward id, with its credit;
    // asked again, the bill the server wrote is found and the function is not called twice.
    void couponBillThroughTheRewardRoad_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("demo engine") << Engine::demo;
        QTest::newRow("cloud") << Engine::cloud;
    }
    void couponBillThroughTheRewardRoad()
    {
        QFETCH(Engine, engine);
        // The till wants its transport at construction, but its database can be had only
        // afterwards. The function therefore shares this still empty Database, which is filled
        // right after the till is built and before the first bill is asked for.
        auto storeOfRecord = std::make_shared<Database>();
        auto calls = std::make_shared<QList<QVariantMap>>();
        Till till(engine, DeploymentSettings::load({}), rewardFunction(storeOfRecord, calls));
        *storeOfRecord = till.db();
        BillingService::OrderBill request = creditFor(order700());
        request.couponId = QStringLiteral("c1");
        request.couponCode = QStringLiteral("SAVE50");
        request.discount = 50;
        BillingService& service = till.context->services().get<BillingService>();
        const BillModel first = till.run(service.createBillFromOrder(request));
        till.settle();
        const std::optional<BillModel> again = refusedWith(service.createBillFromOrder(request), till.clock);

        QCOMPARE(first.id, QString("reward_order_o1"));
        QVERIFY(again);
        QCOMPARE(again->billNumber, first.billNumber);
        QCOMPARE(calls->size(), 1);
        const QVariantMap sent = calls->first();
        // The guest owes the discounted total, 700 − 50, not the order's 700.
        QCOMPARE(sent.value("creditAmount").toDouble(), 650.0);
        QCOMPARE(sent.value("bill").toMap().value("id").toString(), QString("reward_order_o1"));
        QCOMPARE(sent.value("bill").toMap().value("couponCode").toString(), QString("SAVE50"));
        QCOMPARE(sent.value("bill").toMap().value("orderId").toString(), QString("o1"));
        // Nothing booked by the device itself: the server books the credit with the bill.
        QVERIFY(till.storedAll(store + "transactions").isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(TestOrderBills)
#include "tst_order_bills.moc"
