/*
 * Drives sales from a filled cart through the checkout into the store of record, then reads the
 * store back to see that bill, counter, stock and credit agree. Each test builds its own till on
 * the engine under test. Two wrapping bill books forward to the till's real book, one throwing
 * after the first save and the other writing some bills directly. The bill id is read before a
 * sale completes, because completion clears it. Writes made with the link cut have to be settled
 * over a raised link before the store can be compared.
 */
#include "till_on_engines.h"
#include "core/modules/service_set.h"
#include "features/products/services/sale_stock.h"
#include "features/billing/services/checkout_service.h"
#include "features/khata/services/loyalty_service.h"
#include "features/permissions/services/module_mutation_guard.h"

namespace {

// The first save of the book goes through and then fails, as a save whose answer never came:
// the checkout sees a failure although the bill may be written.
class AnswerLosingBook final : public BillBook
{
public:
    explicit AnswerLosingBook(std::shared_ptr<BillBook> book) : m_book(std::move(book)) {}
    // Raised before the inner call is awaited, so a request that fails counts too. The retry test
    // expects exactly 1 after two attempts, which shows the second attempt kept the first one's
    // number.
    int numbersTaken = 0;

    QCoro::Task<qint64> getNextBillNumber() override
    {
        ++numbersTaken;
        co_return co_await m_book->getNextBillNumber();
    }
    // The bill is taken by value because a coroutine can outlive its caller's arguments; the copy
    // lives in the coroutine's frame across the await.
    QCoro::Task<> saveBillLocally(BillModel bill) override
    {
        // The inner save has to finish before the throw, or there would be no written bill for the
        // retry to meet. If the inner save itself throws, the simulated loss is not used up and
        // waits for the next save.
        co_await m_book->saveBillLocally(bill);
        loseFirstAnswer();
    }
    QCoro::Task<> saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount) override
    {
        co_await m_book->saveBillWithUdharAtomic(bill, customerId, creditAmount);
        loseFirstAnswer();
    }
    QCoro::Task<std::optional<BillModel>> billForOrder(QString orderId) override
    {
        co_return co_await m_book->billForOrder(orderId);
    }

private:
    // Both save methods share this one flag, so a single save in the book's lifetime fails,
    // whichever kind comes first. The exception reaches the checkout when it awaits the save.
    void loseFirstAnswer()
    {
        if (m_lost)
            return;
        // Set before the throw, since nothing after the throw runs; otherwise the retry would fail
        // as well.
        m_lost = true;
        throw std::runtime_error("The answer of the save was lost.");
    }

    std::shared_ptr<BillBook> m_book;
    bool m_lost = false;
};

// Writes a bill with a coupon or points into the store as the reward function would (the
// store of record has no functions here); other bills go through the till's own book.
class ServerStandInBook final : public BillBook
{
public:
    ServerStandInBook(std::shared_ptr<BillBook> book, Database db) : m_book(std::move(book)), m_db(std::move(db)) {}

    QCoro::Task<qint64> getNextBillNumber() override { co_return co_await m_book->getNextBillNumber(); }
    QCoro::Task<> saveBillLocally(BillModel bill) override
    {
        // Either a coupon or at least one point sends the bill to the direct write. With no coupon
        // id and 0 points it takes the inner book's path.
        if (!bill.couponId && bill.loyaltyPoints < 1) {
            co_await m_book->saveBillLocally(bill);
            co_return;
        }
        // The map is a local of the coroutine, so it stays alive until the awaited write is done.
        // Only the bill document is written here: counter, stock and customer stay untouched, so
        // tests on this path can compare the bill alone.
        const QVariantMap data = bill.toFirestore();
        co_await m_db.doc(store + "bills/" + bill.id).set(data);
    }
    QCoro::Task<> saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount) override
    {
        co_await m_book->saveBillWithUdharAtomic(bill, customerId, creditAmount);
    }
    QCoro::Task<std::optional<BillModel>> billForOrder(QString orderId) override
    {
        co_return co_await m_book->billForOrder(orderId);
    }

private:
    std::shared_ptr<BillBook> m_book;
    Database m_db;
};

}  // namespace


// Cash, UPI and credit sales from the cart to the store of record through the till's own bill
// book, on the demo engine and on the cloud client with its link up, cut, slow or losing an
// answer.
class TestCheckoutEngines : public QObject
{
    Q_OBJECT

    static void rows(bool everyLink)
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Link>("link");
        QTest::addColumn<PaymentMethod>("method");
        const QList<std::pair<const char*, PaymentMethod>> methods{
            {"cash", PaymentMethod::cash}, {"upi", PaymentMethod::upi}, {"credit", PaymentMethod::udhar}};
        const QList<std::tuple<const char*, Engine, Link>> engines{
            {"demo engine", Engine::demo, Link::up},
            {"cloud, online", Engine::cloud, Link::up},
            {"cloud, offline", Engine::cloud, Link::cut},
            {"cloud, slow link", Engine::cloud, Link::slow},
            {"cloud, answer lost", Engine::cloud, Link::losesAnswer}};
        for (const auto& [engineName, engine, link] : engines) {
            if (!everyLink && (link == Link::slow || link == Link::losesAnswer))
                continue;
            for (const auto& [methodName, method] : methods) {
                QTest::newRow(qPrintable(QString("%1, %2").arg(engineName, methodName))) << engine << link << method;
            }
        }
    }

    // A credit sale puts 100 on the customer g1, less than the 130 the usual cart comes to, so a
    // balance that wrongly took the whole bill would show. Other methods leave the guest and
    // credit fields at their defaults.
    static CheckoutService::Sale saleOf(const CartState& cart, PaymentMethod method)
    {
        CheckoutService::Sale sale;
        sale.sold = cart;
        sale.method = method;
        if (method == PaymentMethod::udhar) {
            sale.guestId = "g1";
            sale.guestName = "Gita";
            sale.creditAmount = 100;
        }
        return sale;
    }

    // What the store of record holds after one sale of 2 × A and 1 × B, numbered after the counter.
    static void checkStored(Till& till, const QString& billId, PaymentMethod method)
    {
        // Counting the whole collection catches a retry that wrote a second bill under another id.
        const QList<DocumentSnapshot> bills = till.storedAll(store + "bills");
        QCOMPARE(bills.size(), 1);
        QCOMPARE(bills.first().id(), billId);
        // A missing bill becomes an empty map, so the comparisons below fail with a message
        // instead of dereferencing an empty optional.
        const QVariantMap bill = till.stored(store + "bills/" + billId).value_or(QVariantMap());
        QCOMPARE(bill.value("billNumber").toLongLong(), counterBefore + 1);
        // 2 × 50 for A plus 1 × 30 for B, with no tax.
        QCOMPARE(bill.value("total").toDouble(), 130.0);
        QCOMPARE(bill.value("paymentMethod").toString(), enumName(method));
        // Offline numbers reach the store's counter once the till is back; a number the store
        // gave came with 50 more set aside for the till.
        const auto counterNow = [&] {
            till.settle();
            return till.stored(store + "counters/billing")->value("billNumber").toLongLong();
        };
        QTRY_VERIFY(counterNow() == counterBefore + 1 || counterNow() == counterBefore + 1 + 50);
        // The comma expression settles the till again on each poll, so late writes can still
        // arrive; the extra parentheses keep the macro from splitting it into two arguments. From
        // 10 of each, selling 2 and 1 leaves 8 and 9, while a sale booked twice would leave 6 and
        // 8.
        QTRY_COMPARE((till.settle(), till.storedStock("A")), qint64(8));
        QTRY_COMPARE((till.settle(), till.storedStock("B")), qint64(9));

        const QList<DocumentSnapshot> entries = till.storedAll(store + "transactions");
        // Read for each method, because a cash or UPI sale must leave the balance at 0 and write
        // no khata entry.
        const double balance = till.stored(store + "customers/g1")->value("balance").toDouble();
        if (method != PaymentMethod::udhar) {
            QVERIFY(entries.isEmpty());
            QCOMPARE(balance, 0.0);
            return;
        }
        QCOMPARE(bill.value("creditAmount").toDouble(), 100.0);
        QCOMPARE(balance, 100.0);
        // One entry and a balance of 100 together show the credit was booked once; a retry that
        // booked again would give 200 or a second entry.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().data()->value("billId").toString(), billId);
        QCOMPARE(entries.first().data()->value("amount").toDouble(), 100.0);
        QCOMPARE(entries.first().data()->value("type").toString(), QString("purchase"));
    }

private slots:
    void sale_data() { rows(true); }
    // One sale per row through the till's own checkout service: press twice, wait for the first
    // press, check that the till is ready for the next customer, then compare the store.
    void sale()
    {
        QFETCH(Engine, engine);
        QFETCH(Link, link);
        QFETCH(PaymentMethod, method);
        Till till(engine);
        till.setLink(link);
        till.cart().addCartItem(cartLine("A", 50, 2));
        till.cart().addCartItem(cartLine("B", 30, 1));
        CheckoutService& checkout = till.context->services().get<CheckoutService>();
        // Kept now because a completed sale gives up its id, and the stored bill is looked up by
        // it afterwards.
        const QString billId = checkout.checkoutBillId();

        // The sale is captured before the first press, since completion empties the cart; both
        // presses therefore carry the same goods.
        const CheckoutService::Sale pressed = saleOf(till.cart().value(), method);
        TaskProbe<std::optional<BillModel>> first(checkout.completeBill(pressed));
        // A second press while the sale runs does nothing (offline the sale may be over at once).
        if (!first.isDone())
            QCOMPARE(till.run(checkout.completeBill(pressed)), std::nullopt);
        till.finish(first);
        // Checked before the value is read, so a failed sale reports its own error text.
        QVERIFY2(!first.hasError(), qPrintable(first.errorText()));
        const std::optional<BillModel> bill = first.value();
        QVERIFY(bill);
        QCOMPARE(bill->id, billId);
        QCOMPARE(bill->billNumber, counterBefore + 1);
        QVERIFY(till.cart().value().items.isEmpty());
        // The id must be gone after success, or the next sale would overwrite this bill.
        QVERIFY(!checkout.hasCheckoutBillId());

        if (link == Link::cut) {
            // Queued: the till shows the bill, the store has nothing yet.
            const DocumentSnapshot cached = awaitTask(till.db().doc(store + "bills/" + billId).get(Source::Cache));
            QVERIFY(cached.exists());
            // Pending writes show that the cached bill is the till's own queued copy and not one
            // the store has confirmed.
            QVERIFY(cached.metadata().hasPendingWrites);
            QVERIFY(!till.stored(store + "bills/" + billId));
            // The link comes back before the settling below, which gives the queued bill, stock
            // and credit a way to the store.
            till.setLink(Link::up);
        }
        till.settle();
        checkStored(till, billId, method);
    }

    // A save that went through but failed on the way back: the retry writes the same bill under
    // the same number, and the credit sale books its balance and entry once.
    void retryAfterALostAnswer_data() { rows(false); }
    // The answer is lost in the wrapping book and not on the link, so the demo engine and the
    // offline till go through the same failure.
    void retryAfterALostAnswer()
    {
        QFETCH(Engine, engine);
        QFETCH(Link, link);
        QFETCH(PaymentMethod, method);
        Till till(engine);
        till.setLink(link);
        AppContext& context = *till.context;
        auto book = std::make_shared<AnswerLosingBook>(
            std::make_shared<OfflineBillBook>(context.offlineStorage(), context.activeStore(), context.services().get<const LoyaltyService>()));
        // A checkout of its own, built around the wrapping book; the one in the context would not
        // go through it. It shares the till's cart, so the cart checks below see what this
        // checkout does.
        CheckoutService checkout({&context.services().get<const ModuleMutationGuard>(), &context.clock(), book, nullptr, {},
                                  &context.services().get<const SaleStock>()},
                                 till.cart());
        till.cart().addCartItem(cartLine("A", 50, 2));
        till.cart().addCartItem(cartLine("B", 30, 1));
        // Both attempts sell this snapshot, and the failed one must leave the cart equal to it.
        const CartState before = till.cart().value();
        const QString billId = checkout.checkoutBillId();

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 till.run(checkout.completeBill(saleOf(before, method))));
        QCOMPARE(till.cart().value(), before);
        // A failed save keeps the id. With a fresh id the retry would write a second bill beside
        // the one that already went through.
        QCOMPARE(checkout.checkoutBillId(), billId);

        const std::optional<BillModel> bill = till.run(checkout.completeBill(saleOf(before, method)));
        QVERIFY(bill);
        QCOMPARE(bill->id, billId);
        QCOMPARE(bill->billNumber, counterBefore + 1);
        // Number and id both have to survive the failure: a second number would leave a gap in the
        // sequence or renumber a written bill.
        QCOMPARE(book->numbersTaken, 1);
        till.setLink(Link::up);
        till.settle();
        checkStored(till, billId, method);
    }

    // GST to the paisa: what the sheet shows and links, the stored bill, the receipt and the
    // credit limit are one figure. Halves of the tax round away from zero on their own.
    void gstInPaise_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QList<CartItem>>("lines");
        QTest::addColumn<double>("couponDiscount");
        QTest::addColumn<double>("pointsDiscount");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("half");       // cgst, and sgst alike
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("codes");   // the breakdown's HSN codes, in order
        const QList<std::pair<const char*, Engine>> engines{{"demo engine", Engine::demo}, {"cloud", Engine::cloud}};
        for (const auto& [name, engine] : engines) {
            const auto row = [&](const char* what) -> QTestData& { return QTest::newRow(qPrintable(QString("%1, %2").arg(name, what))); };
            // Half of the tax is 1.125, rounded to 1.13, and two halves make 2.26, so the total is
            // 47.26. Rounding the whole tax of 2.25 once would give 47.25.
            row("45 at 5 %") << engine << QList<CartItem>{cartLine("A", 45, 1)} << 0.0 << 0.0 << 45.0 << 1.13 << 47.26
                             << QStringList{"1905"};
            row("99.99 at 5 %") << engine << QList<CartItem>{cartLine("B", 99.99, 1)} << 0.0 << 0.0 << 99.99 << 2.5
                                << 104.99 << QStringList{"2202"};
            row("a coupon") << engine << QList<CartItem>{cartLine("A", 50, 2), cartLine("B", 30, 1)} << 13.33 << 0.0
                            << 116.67 << 2.92 << 122.51 << QStringList{"1905", "2202"};
            row("points") << engine << QList<CartItem>{cartLine("A", 50, 2), cartLine("B", 30, 1)} << 0.0 << 12.5
                          << 117.5 << 2.94 << 123.38 << QStringList{"1905", "2202"};
            // Rounded line by line the halves are 1.13 + 1.13 + 0.25 = 2.51, but the bill's half
            // is 2.50, so the breakdown has to be fitted to the bill's figure. The combo has no
            // seeded product and so no code; its empty code comes first although it was added
            // last.
            row("several HSN codes") << engine
                                     << QList<CartItem>{cartLine("A", 45, 1), cartLine("B", 45, 1), cartLine("combo_1", 9.99, 1)}
                                     << 0.0 << 0.0 << 99.99 << 2.5 << 104.99 << QStringList{"", "1905", "2202"};
        }
    }

    void gstInPaise()
    {
        QFETCH(Engine, engine);
        QFETCH(QList<CartItem>, lines);
        QFETCH(double, couponDiscount);
        QFETCH(double, pointsDiscount);
        QFETCH(double, taxable);
        QFETCH(double, half);
        QFETCH(double, total);
        QFETCH(QStringList, codes);
        DeploymentSettings deployment = DeploymentSettings::load({});
        // Set before the till is built, because the till takes the settings in its constructor.
        deployment.merchantUpiId = "shop@okaxis";
        Till till(engine, deployment);
        // The HSN codes sit on the products. The seeded prices need not match the cart: the coupon
        // and points rows sell A at 50 while the product says 45, and the expected figures follow
        // the cart line.
        till.seed(store + "products/A", {{"name", "Item A"}, {"price", 45.0}, {"stock", qint64(10)}, {"hsnCode", "1905"}});
        till.seed(store + "products/B", {{"name", "Item B"}, {"price", 99.99}, {"stock", qint64(10)}, {"hsnCode", "2202"}});
        AppContext& context = *till.context;
        context.providers().setKeys({"store1", "owner1", 0});
        auto book = std::make_shared<ServerStandInBook>(
            std::make_shared<OfflineBillBook>(context.offlineStorage(), context.activeStore(), context.services().get<const LoyaltyService>()), till.db());
        CheckoutService checkout({&context.services().get<const ModuleMutationGuard>(), &context.clock(), book, nullptr, {},
                                  &context.services().get<const SaleStock>()},
                                 till.cart());
        PaymentModalModel sheet(context.services(), checkout);
        UserModel owner;
        owner.id = "owner1";
        owner.shopName = "Spice Route";
        owner.settings.gstEnabled = true;
        owner.settings.taxRate = 5;
        sheet.setProfile(owner);
        auto products = context.providers().watch<ProductsProvider>();
        // The sale waits until both products have been loaded, as their codes are expected in the
        // breakdown.
        QTRY_COMPARE(products->value().size(), 2);

        for (const CartItem& line : lines)
            till.cart().addCartItem(line);
        CustomerModel guest;
        guest.id = "g1";
        guest.name = "Gita";
        guest.phone = "9800000001";
        sheet.selectGuest(guest);
        // After the guest: choosing a guest drops redeemed points.
        if (couponDiscount > 0)
            till.cart().applyCoupon("SAVE", "coupon1", couponDiscount);
        if (pointsDiscount > 0)
            till.cart().applyPoints(50, pointsDiscount);

        // The sheet: the amount due and its text.
        QCOMPARE(Money::paise(sheet.amountDue()), Money::paise(total));
        QCOMPARE(sheet.totalText(), Formatters::currency(total));
        const std::optional<SaleTax> tax = sheet.tax();
        QVERIFY(tax);
        // The parts must add up exactly, not merely nearly: in the first row 113 + 113 = 226, and
        // 4500 + 226 = 4726 paise.
        QCOMPARE(Money::paise(tax->cgst) + Money::paise(tax->sgst), Money::paise(tax->totalTax));
        QCOMPARE(Money::paise(tax->taxableAmount) + Money::paise(tax->totalTax), Money::paise(tax->total));

        // The payment link asks for the same amount.
        QSignalSpy opened(&sheet, &PaymentModalModel::openExternally);
        sheet.sendPaymentLink();
        QCOMPARE(opened.size(), 1);
        const QString message = QUrlQuery(opened.first().first().toUrl()).queryItemValue("text", QUrl::FullyDecoded);
        // The closing "&" and "*" are part of the match, so an amount with further digits or
        // decimals does not pass.
        QVERIFY2(message.contains("am=" + PaymentLinkService::wholeRupees(total) + "&"), qPrintable(message));
        QVERIFY2(message.contains("*Rs " + PaymentLinkService::wholeRupees(total) + "*"), qPrintable(message));

        // A credit of the whole bill is taken; a paisa more is refused.
        CheckoutService::Sale credit;
        credit.sold = till.cart().value();
        credit.method = PaymentMethod::udhar;
        credit.guestId = "g1";
        // The limit has to count the tax: in the first row the goods come to 45, yet a credit of
        // 47.26 is accepted and 47.27 is refused.
        credit.tax = tax;
        credit.creditAmount = QString::number(total, 'f', 2).toDouble();
        QCOMPARE(CheckoutService::creditAmountError(credit), std::nullopt);
        credit.creditAmount = total + 0.01;
        QCOMPARE(CheckoutService::creditAmountError(credit), std::optional<QString>(CheckoutService::creditAmountTooHigh));

        // The stored bill.
        QSignalSpy completed(&sheet, &PaymentModalModel::billCompleted);
        // The credit checks above only asked a static function and sold nothing, so the cart is
        // still full for this cash sale.
        sheet.setPaymentMethod(PaymentMethod::cash);
        sheet.completeBill();
        // The sale finishes through the event loop, so its signal is awaited; the bill it carries
        // supplies the id for reading the store.
        QTRY_COMPARE(completed.size(), 1);
        const BillModel sold = completed.first().first().value<BillModel>();
        till.settle();
        const std::optional<QVariantMap> data = till.stored(store + "bills/" + sold.id);
        QVERIFY(data);
        // The bill is read back from the stored map, so rounding or fields lost on the way to the
        // store would show in the checks below.
        ReadResult<BillModel> read = BillModel::fromFirestore(sold.id, *data);
        QVERIFY(read);
        const BillModel bill = read.take();
        QCOMPARE(Money::paise(bill.subtotal), Money::paise(taxable));
        QCOMPARE(Money::paise(bill.cgst), Money::paise(half));
        QCOMPARE(Money::paise(bill.sgst), Money::paise(half));
        QCOMPARE(Money::paise(bill.totalTax), 2 * Money::paise(half));
        QCOMPARE(Money::paise(bill.total), Money::paise(total));
        // Compared as doubles on purpose: the stored total must be the very value that its whole
        // paise convert to, with no residue from adding up parts.
        QCOMPARE(bill.total, Money::rupees(Money::paise(total)));
        // A missing received amount counts as 0 and fails, since each row's total is above 0.
        QCOMPARE(Money::paise(bill.receivedAmount.value_or(0)), Money::paise(total));
        QVERIFY(bill.gstBreakdown);
        QStringList storedCodes;
        // Summing in whole paise keeps the line totals exact, so they can be held against the
        // bill's own figures.
        qint64 lineTaxable = 0, lineCgst = 0, lineSgst = 0;
        for (const GstLineItem& item : *bill.gstBreakdown) {
            storedCodes << item.hsnCode;
            lineTaxable += Money::paise(item.taxableAmount);
            lineCgst += Money::paise(item.cgst);
            lineSgst += Money::paise(item.sgst);
        }
        QCOMPARE(storedCodes, codes);
        QCOMPARE(lineTaxable, Money::paise(taxable));
        QCOMPARE(lineCgst, Money::paise(half));
        QCOMPARE(lineSgst, Money::paise(half));

        // The receipt prints that total.
        const QByteArray receipt = EscPosBuilder::buildReceipt(bill, ReceiptShopDetails(), EscPosLayoutSettings());
        QVERIFY(receipt.contains(("Rs" + EscPosBuilder::amount(total)).toUtf8()));
    }

    // With no active store both saves and the number request must throw; a quiet return would look
    // like a finished sale.
    void noActiveStoreIsNoSale()
    {
        Till till(Engine::demo);
        till.cart().addCartItem(cartLine("A", 50, 1));
        // Built while the till still has its store, with the number 1 passed in, so the calls
        // below fail on the missing store and not on preparing the bill.
        const BillModel bill = CheckoutService::buildBill(saleOf(till.cart().value(), PaymentMethod::cash),
                                                          till.context->services().get<CheckoutService>().checkoutBillId(), 1,
                                                          till.clock.now());
        till.user.uid.reset();
        till.context->activeStore().setChosenStoreId(std::nullopt);
        OfflineBillBook book(till.context->offlineStorage(), till.context->activeStore(), till.context->services().get<const LoyaltyService>());
        // Wrapping gives the two lambdas one type for the list and delays each call until the try
        // block, where its exception can be caught.
        for (auto save : {std::function<QCoro::Task<>()>([&] { return book.saveBillLocally(bill); }),
                          std::function<QCoro::Task<>()>([&] { return book.saveBillWithUdharAtomic(bill, "g1", 1); })}) {
            try {
                till.run(save());
                QFAIL("a save without a store looked saved");
            } catch (const std::runtime_error& error) {
                // The text is compared as well, so a runtime error with another cause does not
                // pass for the refusal.
                QCOMPARE(QString::fromUtf8(error.what()), OfflineBillBook::noActiveStore);
            }
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, till.run(book.getNextBillNumber()));
    }
};

// The tests need an event loop for their tasks and signals but no window, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestCheckoutEngines)
#include "tst_checkout_engines.moc"
