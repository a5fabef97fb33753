/*
 * Runs reward sales, credit payments, enrolment and settings through the app's real services and
 * checks what reaches the server or the demo's records. Before each case a new live store is built
 * whose cloud functions are answered by a handler that records the call and returns a reply the
 * case may change. Demo cases first call startDemo, which points the shared helpers at one
 * long-lived demo store and puts its offer and its guest's points back. The helpers turn a failure
 * into its text, so an empty string means success.
 */
#include "core/data/db/database_error.h"
#include "core/utils/error_text.h"
#include "core/services/cloud_function_helper.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/billing/services/checkout_service.h"
#include "features/khata/providers/customers_provider.h"
#include "features/khata/providers/loyalty_providers.h"
#include "features/khata/services/loyalty_service.h"
#include "domain/loyalty/loyalty_enrollment_rules.h"
#include "domain/loyalty/loyalty_settings_rules.h"
#include "domain/loyalty/reward_bill_rules.h"
#include "features/billing/cart_lines.h"
#include "features/permissions/permission_test_store.h"
#include "ledger_store.h"
#include "features/billing/providers/cart_provider.h"
#include "core/data/storage/customer_ledger.h"
#include "core/modules/service_set.h"
#include "features/khata/services/khata_service.h"

#include <QTest>

// Reward sales through checkout: live they go to the server's "saveRewardBill" and count only
// when it confirms; during a demo the bill, the offer's use, the points and the credit are
// booked in one transaction. A credit sale's guest shows the new balance at once.
class TestLoyaltyService : public QObject
{
    Q_OBJECT

    struct Call
    {
        // One call that reached the handler: the cloud function's name and the values sent with
        // it.
        QString name;
        QVariantMap data;
    };

    // The live store, new for each case and each data row, so nothing written by one is seen by
    // the next.
    std::unique_ptr<LedgerStore> m_store;
    // Seeding the demo restaurant is slow: one demo serves every demo case, each resetting
    // the records it reads and using bill ids of its own.
    std::unique_ptr<LedgerStore> m_demo;
    // Not owned. It points at the live store after init and at the demo store after startDemo;
    // between cleanup and the next init it must not be followed.
    LedgerStore* m_active = nullptr;
    QList<Call> m_calls;
    // What the handler answers. It is read when a call comes in, so a case can replace it after
    // init has run.
    QVariantMap m_reply;

    AppContext& context() { return *m_active->context; }
    // Looked up through the active store on each use, so the same helper fills the live cart or,
    // after startDemo, the demo's cart.
    CartNotifier& cart() { return context().services().get<CartNotifier>(); }

    // Checkout of the cart as it stands; the failure's text, or empty.
    QString checkout(PaymentMethod method = PaymentMethod::cash, double creditAmount = 0)
    {
        CheckoutService::Sale sale;
        sale.sold = cart().value();
        sale.method = method;
        // A sale may have no guest; the id and name are then left unset, as in the unconfirmed
        // reply cases, which use a coupon without a customer.
        if (sale.sold.customerId) {
            sale.guestId = sale.sold.customerId;
            sale.guestName = sale.sold.customerName;
        }
        sale.creditAmount = creditAmount;
        try {
            awaitTask(context().services().get<CheckoutService>().completeBill(sale));
        } catch (...) {
            // Whatever type was thrown ends up as the text errorText gives it. A case that needs
            // the type itself has to await the service directly.
            return errorText(std::current_exception());
        }
        return {};
    }

    // Does the same for a single task, which is taken over by value since a task can be moved but
    // not copied.
    static QString errorOf(QCoro::Task<> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (...) {
            return errorText(std::current_exception());
        }
        return {};
    }

    // Hands a bill straight to the loyalty service, past the cart and the checkout, so a case can
    // set totals, points and ids that don't agree with each other.
    QString saveFailure(const BillModel& bill, double credit = 0)
    {
        try {
            awaitTask(context().services().get<const LoyaltyService>().saveBill(bill, credit));
        } catch (...) {
            return errorText(std::current_exception());
        }
        return {};
    }

    Database demo() { return context().database().database(); }
    // Writes a raw document below the demo restaurant without running any of the reward rules,
    // which lets a case set up its starting state exactly.
    void putDemo(const QString& path, const QVariantMap& data)
    {
        awaitTask(demo().doc("users/demo_restaurant/" + path).set(data));
    }
    QVariantMap demoDoc(const QString& path)
    {
        // A missing document reads as an empty map, so isEmpty() on the result is how the cases
        // assert that nothing was written.
        return awaitTask(demo().doc("users/demo_restaurant/" + path).get()).data().value_or(QVariantMap());
    }

    // An offer of 10 off from 100 and an enrolled guest with 100 points on the demo store,
    // whose rules are 1 point per 100, 1 rupee a point, at least 5 points, at most 20 percent.
    void startDemo()
    {
        // Built by the first demo case that runs and reused afterwards. Bills, ledger entries and
        // customer balances from earlier cases therefore stay in it.
        if (!m_demo) {
            m_demo = std::make_unique<LedgerStore>();
            m_demo->start();
            m_demo->startDemo();
        }
        m_active = m_demo.get();
        // The demo store keeps its cart between cases, and lines left by a failed one would change
        // the next total.
        cart().clearCart();
        // The use count goes back to 3 each time, which is why a single sale with this offer is
        // expected to leave 4.
        putDemo("coupons/coupon_t", {{"code", "SAVE10"}, {"type", "flat"}, {"value", 10.0}, {"isActive", true},
                                     {"usedCount", qint64(3)}, {"minOrderAmount", 100.0},
                                     {"createdAt", QVariant::fromValue(m_active->clock.now())}});
        // Just the points record is put back, not the customer's balance. Cases about credit read
        // the balance first and compare the difference.
        putDemo("loyaltyCustomers/customers_0001", {{"customerId", "customers_0001"}, {"points", qint64(100)},
                                                     {"lifetimeSpend", 0.0}, {"visits", qint64(0)}});
    }

    // A bill of three items at 100 for the enrolled guest. The payment method is left at its
    // default, which doesn't count as credit, so credit cases set udhar themselves. The bill
    // number is the same for all of them; the id is what tells them apart.
    BillModel demoBill(const QString& id)
    {
        BillModel bill;
        bill.id = id;
        bill.billNumber = 3500;
        bill.items = {cartLine("A", 100, 3)};
        bill.subtotal = 300;
        bill.total = 300;
        bill.customerId = "customers_0001";
        bill.createdAt = m_active->clock.now();
        return bill;
    }

private slots:
    // Qt Test calls this before each case and each data row, so call counts start from zero every
    // time.
    void init()
    {
        m_calls.clear();
        m_reply = {{"success", true}};
        m_store = std::make_unique<LedgerStore>();
        m_store->functions = [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            // The arguments are references, so they are copied into the list at once, before the
            // coroutine could be suspended.
            m_calls.append({name, data});
            co_return QVariantMap(m_reply);
        };
        m_store->start();
        // Brings the helpers back to the live store after a demo case had switched them away.
        m_active = m_store.get();
        // The guest starts with a zero balance, so a later balance shows exactly what was booked.
        m_store->seed("users/store1/customers/g1", {{"name", "Guest One"}, {"phone", "9000000001"}, {"balance", 0.0},
                                                    {"createdAt", QVariant::fromValue(m_store->clock.now())}});
    }
    void cleanup() { m_store.reset(); }
    // The demo store has to outlive the single cases, so it is released here and not in cleanup.
    // If no demo case ran, the pointer is null and the reset does nothing.
    void cleanupTestCase() { m_demo.reset(); }

    // Each row uses one kind of reward alone: 100 less a coupon of 10 is 90, and 100 less 20
    // points at one rupee each is 80.
    void rewardSalesGoToTheServer_data()
    {
        QTest::addColumn<bool>("coupon");
        QTest::addColumn<qint64>("points");
        QTest::newRow("coupon") << true << qint64(0);
        QTest::newRow("points") << false << qint64(20);
    }

    void rewardSalesGoToTheServer()
    {
        QFETCH(bool, coupon);
        QFETCH(qint64, points);
        cart().addCartItem(cartLine("A", 50, 2));
        cart().setCustomer("g1", "Guest One");
        if (coupon)
            cart().applyCoupon("SAVE10", "coupon1", 10);
        if (points)
            cart().applyPoints(points, double(points));
        // The id must be read before checkout, because it is what ties the sent bill to this sale;
        // a finished sale leaves the cart ready for another.
        const QString billId = context().services().get<CheckoutService>().checkoutBillId();
        QCOMPARE(checkout(), QString());
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().name, QString("saveRewardBill"));
        const QVariantMap data = m_calls.first().data;
        QCOMPARE(data.value("storeId").toString(), QString("store1"));
        QCOMPARE(data.value("creditAmount").toDouble(), 0.0);
        const QVariantMap bill = data.value("bill").toMap();
        QCOMPARE(bill.value("id").toString(), billId);
        QCOMPARE(bill.value("total").toDouble(), coupon ? 90.0 : 80.0);
        // The time is sent as text, not as a date value.
        QCOMPARE(bill.value("createdAt").metaType(), QMetaType::fromType<QString>());
        // A sale without an offer leaves the key out instead of sending an empty one.
        QCOMPARE(bill.contains("couponId"), coupon);
        QCOMPARE(bill.value("loyaltyPoints").toLongLong(), points);
        // The server writes the bill; nothing is written past it.
        QVERIFY(!m_store->stored("users/store1/bills/" + billId));
        // A confirmed sale empties the cart, which an unconfirmed one must not do.
        QVERIFY(!cart().value().isNotEmpty());
    }

    // The sale comes to 490 after the coupon, and 200 of it goes on the guest's account. That part
    // travels beside the bill as a value of its own.
    void creditRewardSaleCarriesTheCredit()
    {
        cart().addCartItem(cartLine("A", 100, 5));
        cart().setCustomer("g1", "Guest One");
        cart().applyCoupon("SAVE10", "coupon1", 10);
        QCOMPARE(checkout(PaymentMethod::udhar, 200), QString());
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().data.value("creditAmount").toDouble(), 200.0);
    }

    // The reply counts as confirmed only with a real boolean true. The text "true" and the number
    // 1 are here because QVariant::toBool would turn both into true, so a plain conversion would
    // accept them.
    void unconfirmedReplyFails_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::newRow("false") << QVariantMap{{"success", false}};
        QTest::newRow("missing") << QVariantMap{};
        QTest::newRow("text") << QVariantMap{{"success", "true"}};
        QTest::newRow("number") << QVariantMap{{"success", 1}};
    }

    void unconfirmedReplyFails()
    {
        QFETCH(QVariantMap, reply);
        m_reply = reply;
        cart().addCartItem(cartLine("A", 50, 2));
        cart().applyCoupon("SAVE10", "coupon1", 10);
        // Kept for comparison: after a failure the lines, the guest and the offer must still be
        // there for another try.
        const CartState before = cart().value();
        const QString billId = context().services().get<CheckoutService>().checkoutBillId();
        QCOMPARE(checkout(), LoyaltyService::notConfirmed);
        QCOMPARE(cart().value(), before);
        // The bill id also stays, so a second attempt sends the same bill and not a new one.
        QCOMPARE(context().services().get<CheckoutService>().checkoutBillId(), billId);
    }

    // A redemption the server refuses shows the server's text, a refused right as a refused
    // right, and the cart stays as it was; a failure with no refusal in it keeps its own text.
    void refusedRedemptionShowsTheServersText()
    {
        // The Refusal part holds the server's status and its message. Its presence is what
        // separates a refusal, shown in the server's words, from a technical failure.
        const FirebaseFunctionsException refused("cloud-function-error", "refused",
                                                 FirebaseFunctionsException::Refusal{
                                                     "FAILED_PRECONDITION", "This offer has reached its usage limit."});
        m_store->functions = [&](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            m_calls.append({name, data});
            throw refused;
            // Not reached, but the co_return makes the lambda a coroutine. The exception is then
            // carried by the task and raised when it is awaited, as a real call's would be,
            // instead of leaving the call itself.
            co_return QVariantMap();
        };
        cart().addCartItem(cartLine("A", 50, 2));
        cart().applyCoupon("SAVE10", "coupon1", 10);
        const CartState before = cart().value();
        QCOMPARE(checkout(), QString("This offer has reached its usage limit."));
        QCOMPARE(cart().value(), before);

        m_store->functions = [&](const QString&, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            throw FirebaseFunctionsException("cloud-function-error", "refused",
                                             FirebaseFunctionsException::Refusal{"PERMISSION_DENIED", "No right here."});
            co_return QVariantMap();
        };
        // This part goes straight to the service, because checkout() would reduce the exception to
        // text and its type is what matters here.
        BillModel bill = demoBill("bill_y");
        bill.couponId = "coupon1";
        try {
            awaitTask(context().services().get<const LoyaltyService>().saveBill(bill, 0));
            QFAIL("the refusal was not raised");
        } catch (const ModulePermissionDenied& denied) {
            QCOMPARE(QString::fromUtf8(denied.what()), QString("No right here."));
        }

        m_store->functions = [&](const QString&, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            throw FirebaseFunctionsException("network-error", "offline");
            co_return QVariantMap();
        };
        // With no Refusal attached, the text is the exception's own, including its code.
        QCOMPARE(saveFailure(bill), QString("FirebaseFunctionsException(network-error): offline"));
    }

    void withoutAStoreNothingIsSent()
    {
        // Both the chosen store and the signed-in user are taken away, so no store id can be found
        // from either.
        context().activeStore().setChosenStoreId(std::nullopt);
        m_store->user.uid.reset();
        BillModel bill = demoBill("bill_x");
        bill.couponId = "coupon1";
        const QString failure = saveFailure(bill);
        // Two texts are accepted because the missing store may be noticed by the service itself or
        // by a step before it. What matters is that the save stops and nothing is sent.
        QVERIFY(failure == "No active store selected." || failure == LoyaltyService::noStore);
        QVERIFY(m_calls.isEmpty());
    }

    void refusedRightStopsTheSave()
    {
        // The signed-in user becomes a staff member whose own permissions replace the role's and
        // allow just viewing on billing. The record's id and the user's id must match, or the
        // restriction would not be found.
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionMap{{"/billing", {"view"}}};
        m_store->seed("users/store1/members/member1", member.toFirestore());
        m_store->user.uid = "member1";
        BillModel bill = demoBill("bill_x");
        bill.couponId = "coupon1";
        QVERIFY(saveFailure(bill).startsWith("You do not have permission"));
        // The right is checked before the call goes out, so the server is not asked at all.
        QVERIFY(m_calls.isEmpty());
    }

    void demoCouponSaleIsBookedOnce()
    {
        startDemo();
        cart().addCartItem(cartLine("A", 100, 3));
        cart().setCustomer("customers_0001", "Demo Guest");
        // The sale comes to 300 - 10 = 290. At 1 point per 100 the part hundred is dropped, so it
        // earns 2 points and the guest goes from 100 to 102.
        cart().applyCoupon("SAVE10", "coupon_t", 10);
        const QString billId = context().services().get<CheckoutService>().checkoutBillId();
        QCOMPARE(checkout(), QString());
        QVERIFY(m_calls.isEmpty());
        const QVariantMap bill = demoDoc("bills/" + billId);
        QCOMPARE(bill.value("total").toDouble(), 290.0);
        QCOMPARE(bill.value("creditAmount").toDouble(), 0.0);
        QCOMPARE(bill.value("couponId").toString(), QString("coupon_t"));
        QCOMPARE(demoDoc("coupons/coupon_t").value("usedCount").toLongLong(), qint64(4));
        const QVariantMap guest = demoDoc("loyaltyCustomers/customers_0001");
        QCOMPARE(guest.value("points").toLongLong(), qint64(102));   // 290 / 100 earned
        QCOMPARE(guest.value("visits").toLongLong(), qint64(1));
        QCOMPARE(guest.value("lifetimeSpend").toDouble(), 290.0);
        // The ledger entry's id is made from the bill's id, so one bill has one reward entry.
        const QVariantMap entry = demoDoc("loyaltyLedger/reward_" + billId);
        QCOMPARE(entry.value("kind").toString(), QString("bill"));
        QCOMPARE(entry.value("earned").toLongLong(), qint64(2));

        // The same bill again books nothing more.
        BillModel again = demoBill(billId);
        // This copy has a total of 300 where the stored bill has 290, and it is still taken as the
        // same bill: the id alone decides.
        again.couponId = "coupon_t";
        // The repeat ends as a success and not as an error, so a device that retries after losing
        // the answer can carry on.
        QCOMPARE(saveFailure(again), QString());
        QCOMPARE(demoDoc("coupons/coupon_t").value("usedCount").toLongLong(), qint64(4));
        QCOMPARE(demoDoc("loyaltyCustomers/customers_0001").value("points").toLongLong(), qint64(102));
    }

    void demoPointsSaleSpendsThePoints()
    {
        startDemo();
        cart().addCartItem(cartLine("A", 100, 3));
        cart().setCustomer("customers_0001", "Demo Guest");
        // 60 is the most this sale allows, 20 percent of 300. The guest pays 240, which earns 2
        // points, so 100 - 60 + 2 leaves 42.
        cart().applyPoints(60, 60);
        const QString billId = context().services().get<CheckoutService>().checkoutBillId();
        QCOMPARE(checkout(), QString());
        QCOMPARE(demoDoc("bills/" + billId).value("loyaltyPoints").toLongLong(), qint64(60));
        // 240 earns 2 points, 60 were spent.
        QCOMPARE(demoDoc("loyaltyCustomers/customers_0001").value("points").toLongLong(), qint64(42));
        // The entry holds the net change, 2 earned less 60 spent.
        QCOMPARE(demoDoc("loyaltyLedger/reward_" + billId).value("points").toLongLong(), qint64(-58));
    }

    void demoCreditSaleBooksTheCredit()
    {
        startDemo();
        // Read before the sale, since the demo customer has a balance of its own and earlier cases
        // may have added to it.
        const double balance = demoDoc("customers/customers_0001").value("balance").toDouble();
        cart().addCartItem(cartLine("A", 100, 3));
        cart().setCustomer("customers_0001", "Demo Guest");
        cart().applyCoupon("SAVE10", "coupon_t", 10);
        const QString billId = context().services().get<CheckoutService>().checkoutBillId();
        // Of the 290 due, 200 goes on the account. The bill, the customer's balance and the
        // transaction entry must all show that same 200.
        QCOMPARE(checkout(PaymentMethod::udhar, 200), QString());
        QCOMPARE(demoDoc("bills/" + billId).value("creditAmount").toDouble(), 200.0);
        QCOMPARE(demoDoc("customers/customers_0001").value("balance").toDouble(), balance + 200);
        const QVariantMap entry = demoDoc("transactions/credit_" + billId);
        QCOMPARE(entry.value("amount").toDouble(), 200.0);
        QCOMPARE(entry.value("billId").toString(), billId);
        QCOMPARE(entry.value("type").toString(), QString("purchase"));
        // A credit bill earns nothing when saved.
        QCOMPARE(demoDoc("loyaltyCustomers/customers_0001").value("points").toLongLong(), qint64(100));
        // No reward entry is written either; points for a credit bill come with its collection.
        QVERIFY(demoDoc("loyaltyLedger/reward_" + billId).isEmpty());
    }

    // Each refused row breaks one rule and keeps clear of the others, so the expected text shows
    // which check spoke. Rows with an empty failure sit just on the permitted side of a limit.
    void demoRulesRefuse_data()
    {
        QTest::addColumn<QString>("couponId");
        QTest::addColumn<double>("linesTotal");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<double>("pointsDiscount");
        QTest::addColumn<double>("credit");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("failure");
        const QString guest = "customers_0001";
        QTest::newRow("offer gone") << "coupon_gone" << 300.0 << qint64(0) << 0.0 << 0.0 << guest << RewardBillRules::offerGone;
        QTest::newRow("offer minimum") << "coupon_t" << 99.99 << qint64(0) << 0.0 << 0.0 << guest << RewardBillRules::offerNotUsable;
        QTest::newRow("offer at minimum") << "coupon_t" << 100.0 << qint64(0) << 0.0 << 0.0 << guest << QString();
        QTest::newRow("below minimum points") << "" << 300.0 << qint64(4) << 4.0 << 0.0 << guest << RewardBillRules::notEligible;
        // The large total matters: 20 percent of 1000 is 200, so 101 points stay under the percent
        // limit and what remains wrong is that the guest holds 100.
        QTest::newRow("more than held") << "" << 1000.0 << qint64(101) << 101.0 << 0.0 << guest << RewardBillRules::notEligible;
        QTest::newRow("points on credit") << "" << 300.0 << qint64(10) << 10.0 << 50.0 << guest << RewardBillRules::notEligible;
        QTest::newRow("not enrolled") << "" << 300.0 << qint64(10) << 10.0 << 0.0 << "customers_0199" << RewardBillRules::notEligible;
        // 60 points are worth 60, and 59.98 is off by 0.02. The next row is off by 0.005 and
        // passes, so small rounding differences are let through.
        QTest::newRow("value off") << "" << 300.0 << qint64(60) << 59.98 << 0.0 << guest << RewardBillRules::overLimit;
        QTest::newRow("value in tolerance") << "" << 300.0 << qint64(60) << 60.005 << 0.0 << guest << QString();
        // 61 points are held and priced correctly, but 20 percent of 300 is 60.
        QTest::newRow("over the percent") << "" << 300.0 << qint64(61) << 61.0 << 0.0 << guest << RewardBillRules::overLimit;
        QTest::newRow("credit without guest") << "coupon_t" << 300.0 << qint64(0) << 0.0 << 50.0 << "" << RewardBillRules::creditNeedsCustomer;
    }

    // With GST on the bill's subtotal is the taxable amount after the discount; the offer's
    // minimum is still reached by the lines, as the till's picker judged it.
    void offerMinimumReadsTheLinesBeforeTheDiscount()
    {
        startDemo();
        BillModel bill = demoBill("bill_rules_taxed");
        // The line's 120 reaches the offer's minimum of 100, while the subtotal of 95 does not.
        // Judged by the subtotal, this bill would be refused.
        bill.items = {cartLine("A", 120, 1)};
        bill.couponId = "coupon_t";
        bill.discount = 25;
        bill.subtotal = 95;
        bill.totalTax = 4.75;
        // The taxable 95 plus 4.75 tax; this too is below 100, so the total can't be what the
        // minimum is compared with.
        bill.total = 99.75;
        QCOMPARE(saveFailure(bill, 0), QString());
        QVERIFY(!demoDoc("bills/bill_rules_taxed").isEmpty());
    }

    void demoRulesRefuse()
    {
        QFETCH(QString, couponId);
        QFETCH(double, linesTotal);
        QFETCH(qint64, points);
        QFETCH(double, pointsDiscount);
        QFETCH(double, credit);
        QFETCH(QString, customer);
        QFETCH(QString, failure);
        startDemo();
        // Makes sure this customer has no enrolment, which the "not enrolled" row relies on.
        awaitTask(demo().doc("users/demo_restaurant/loyaltyCustomers/customers_0199").remove());
        // The row's name becomes part of the bill id, "offer gone" giving bill_rules_offer_gone.
        // Rows sharing an id would disturb each other, because a bill that is already stored is
        // accepted again without its rules being applied.
        const QString billId = QStringLiteral("bill_rules_") + QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_');
        BillModel bill = demoBill(billId);
        bill.items = {cartLine("A", linesTotal, 1)};
        bill.subtotal = linesTotal;
        bill.total = linesTotal - pointsDiscount;
        bill.customerId = customer;
        // Left unset for an empty id, so the rows about points don't go through the offer's
        // checks.
        if (!couponId.isEmpty())
            bill.couponId = couponId;
        bill.loyaltyPoints = points;
        bill.loyaltyDiscount = pointsDiscount;
        QCOMPARE(saveFailure(bill, credit), failure);
        // A refused save writes nothing.
        QCOMPARE(demoDoc("bills/" + billId).isEmpty(), !failure.isEmpty());
    }

    // A payment allocated to a credit bill is the loyalty service's to book: through the real
    // composition it reaches the server's "collectLoyaltyCredit" with its six values, while
    // the device's payment batch refuses it rather than book the money without the points.
    void allocatedPaymentGoesToTheServer()
    {
        // The arguments are the bill, the collection id, the customer, the note, the payment mode
        // and the amount. Naming a bill is what turns an ordinary payment into an allocated one.
        QCOMPARE(errorOf(context().services().get<const KhataService>().recordPaymentAtomic(QString("bill_9"), QString("col_1"), "g1",
                                                                           QString("part"), "upi", 75)),
                 QString());
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().name, QString("collectLoyaltyCredit"));
        const QVariantMap sent = m_calls.first().data;
        QCOMPARE(sent.value("storeId").toString(), QString("store1"));
        QCOMPARE(sent.value("customerId").toString(), QString("g1"));
        QCOMPARE(sent.value("billId").toString(), QString("bill_9"));
        QCOMPARE(sent.value("collectionId").toString(), QString("col_1"));
        QCOMPARE(sent.value("amount").toDouble(), 75.0);
        QCOMPARE(sent.value("paymentMode").toString(), QString("upi"));
        QCOMPARE(sent.value("note").toString(), QString("part"));

        // The same payment given directly to the device's storage is refused, even though its
        // collection id is present.
        QCOMPARE(errorOf(context().offlineStorage().recordPaymentAtomic(QString("bill_9"), QString("col_2"), "g1",
                                                                        std::nullopt, "upi", 75)),
                 CustomerLedger::creditBillRefused);
        // Without a collection id a repeated payment could not be recognised, so the service
        // refuses before sending anything.
        QCOMPARE(errorOf(context().services().get<const KhataService>().recordPaymentAtomic(QString("bill_9"), std::nullopt, "g1",
                                                                           std::nullopt, "upi", 75)),
                 CustomerLedger::collectionIdRequired);
        // Still the one call from the first payment, so neither refusal reached the server.
        QCOMPARE(m_calls.size(), 1);
        // The balance stays as seeded: the device doesn't book an allocated payment itself, even
        // after the server has confirmed it.
        QCOMPARE(m_store->stored("users/store1/customers/g1")->value("balance").toDouble(), 0.0);
    }

    void allocatedPaymentNeedsTheLedgerRight()
    {
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        // Viewing the ledger is allowed, but recording a payment needs more than that.
        member.permissions = PermissionMap{{"/khata", {"view"}}};
        m_store->seed("users/store1/members/member1", member.toFirestore());
        m_store->user.uid = "member1";
        QVERIFY(errorOf(context().services().get<const KhataService>().recordPaymentAtomic(QString("bill_9"), QString("col_1"), "g1",
                                                                          std::nullopt, "cash", 75))
                    .startsWith("You do not have permission"));
        QVERIFY(m_calls.isEmpty());
    }

    // During a demo the collection is booked locally: the payment entry, the bill's collected
    // amount and the balance at once, the bill's points with its last rupee, and a repeat of a
    // collection id books nothing more.
    void demoCollectionEarnsThePointsWithTheLastRupee()
    {
        startDemo();
        BillModel bill = demoBill("bill_collect");
        bill.paymentMethod = PaymentMethod::udhar;
        // The full 300 goes on credit, so that is what remains to be collected and the bill has
        // earned nothing yet.
        QCOMPARE(saveFailure(bill, 300), QString());
        // Read after the save, so the 300 just booked is already included and full collection
        // lowers it by 300.
        const double balance = demoDoc("customers/customers_0001").value("balance").toDouble();
        const KhataService& ledger = context().services().get<const KhataService>();

        QCOMPARE(errorOf(ledger.recordPaymentAtomic(QString("bill_collect"), QString("col_a"), "customers_0001",
                                                    QString("first"), "cash", 100)),
                 QString());
        QCOMPARE(demoDoc("customers/customers_0001").value("balance").toDouble(), balance - 100);
        QCOMPARE(demoDoc("bills/bill_collect").value("demoCreditCollected").toDouble(), 100.0);
        const QVariantMap entry = demoDoc("transactions/col_a");
        QCOMPARE(entry.value("type").toString(), QString("payment"));
        QCOMPARE(entry.value("amount").toDouble(), 100.0);
        QCOMPARE(entry.value("billId").toString(), QString("bill_collect"));
        QCOMPARE(entry.value("note").toString(), QString("first"));
        QCOMPARE(entry.value("paymentMode").toString(), QString("cash"));
        // 200 is still open after the first part, so the points are where they started.
        QCOMPARE(demoDoc("loyaltyCustomers/customers_0001").value("points").toLongLong(), qint64(100));

        // The same collection id again: it reports success, and the balance checked below has not
        // moved a second time.
        QCOMPARE(errorOf(ledger.recordPaymentAtomic(QString("bill_collect"), QString("col_a"), "customers_0001",
                                                    std::nullopt, "cash", 100)),
                 QString());
        QCOMPARE(demoDoc("customers/customers_0001").value("balance").toDouble(), balance - 100);

        // 100 + 200 closes the bill. Points are counted on the whole 300, giving 3, and not on the
        // last payment, which alone would give 2.
        QCOMPARE(errorOf(ledger.recordPaymentAtomic(QString("bill_collect"), QString("col_b"), "customers_0001",
                                                    std::nullopt, "upi", 200)),
                 QString());
        QCOMPARE(demoDoc("customers/customers_0001").value("balance").toDouble(), balance - 300);
        const QVariantMap guest = demoDoc("loyaltyCustomers/customers_0001");
        QCOMPARE(guest.value("points").toLongLong(), qint64(103));   // 300 / 100
        QCOMPARE(guest.value("visits").toLongLong(), qint64(1));
        QCOMPARE(guest.value("lifetimeSpend").toDouble(), 300.0);
        // The entry is named after the bill, not after the collection that completed it, so a
        // bill's points have one place however many payments it took.
        const QVariantMap earned = demoDoc("loyaltyLedger/collection_bill_collect");
        QCOMPARE(earned.value("kind").toString(), QString("earn"));
        QCOMPARE(earned.value("earned").toLongLong(), qint64(3));
        QCOMPARE(earned.value("spend").toDouble(), 300.0);
    }

    // The limits are tight: 300.00 of an open 300 is accepted and 300.01 is not. An amount of zero
    // gets the same text as one that is too high, and a missing bill, another guest's bill and a
    // cash bill share one text.
    void demoCollectionRefuses_data()
    {
        QTest::addColumn<QString>("billId");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("failure");
        const QString guest = "customers_0001";
        QTest::newRow("no such bill") << "bill_none" << guest << 10.0 << CreditCollectionRules::notCustomersCreditBill;
        QTest::newRow("another guest's") << "bill_refuse_credit" << "customers_0002" << 10.0
                                         << CreditCollectionRules::notCustomersCreditBill;
        QTest::newRow("a cash bill") << "bill_refuse_cash" << guest << 10.0 << CreditCollectionRules::notCustomersCreditBill;
        QTest::newRow("over what remains") << "bill_refuse_credit" << guest << 300.01 << CreditCollectionRules::overRemaining;
        QTest::newRow("nothing") << "bill_refuse_credit" << guest << 0.0 << CreditCollectionRules::overRemaining;
        QTest::newRow("all of it") << "bill_refuse_credit" << guest << 300.0 << QString();
    }

    void demoCollectionRefuses()
    {
        QFETCH(QString, billId);
        QFETCH(QString, customer);
        QFETCH(double, amount);
        QFETCH(QString, failure);
        startDemo();
        BillModel credit = demoBill("bill_refuse_credit");
        credit.paymentMethod = PaymentMethod::udhar;
        // Written anew for every row, so each starts with the full 300 open, whatever the row
        // before it collected.
        putDemo("bills/bill_refuse_credit", credit.toFirestore());
        putDemo("bills/bill_refuse_cash", demoBill("bill_refuse_cash").toFirestore());
        // A separate id per row, because a collection id already booked is accepted without
        // booking anything, which would hide a refusal.
        const QString collectionId = QStringLiteral("col_") + QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_');
        QCOMPARE(errorOf(context().services().get<const KhataService>().recordPaymentAtomic(billId, collectionId, customer, std::nullopt,
                                                                           "cash", amount)),
                 failure);
        // A refused collection writes nothing.
        QCOMPARE(demoDoc("transactions/" + collectionId).isEmpty(), !failure.isEmpty());
    }

    void creditSaleShowsTheNewBalance()
    {
        // The list must be watched and loaded before the sale; otherwise the first load would show
        // the new balance and prove nothing about refreshing.
        auto customers = context().providers().watch<CustomersProvider>();
        QTRY_VERIFY(customers->hasValue());
        QCOMPARE(customers->value().first().balance, 0.0);
        cart().addCartItem(cartLine("A", 100, 5));
        cart().setCustomer("g1", "Guest One");
        // A sale without coupon or points, so the device books the credit itself and the guest's
        // balance goes from 0 to 200.
        QCOMPARE(checkout(PaymentMethod::udhar, 200), QString());
        // Read again at once, not at the next poll.
        QTRY_COMPARE(customers->value().first().balance, 200.0);
    }

    void enrolmentAndSettingsGoToTheServer()
    {
        LoyaltyEnrollment enrollment;
        enrollment.customerId = "g1";
        enrollment.marketingConsent = true;
        enrollment.birthdayMonth = 7;
        enrollment.birthdayDay = 14;
        // Resolved once and used for the three calls below, which must arrive in this order
        // because they are checked by position.
        const LoyaltyService& loyalty = context().services().get<const LoyaltyService>();
        QCOMPARE(errorOf(loyalty.enroll(enrollment)), QString());
        LoyaltySettings settings;
        settings.enabled = true;
        settings.spendPerPoint = 0;   // the server judges the figures
        QCOMPARE(errorOf(loyalty.saveSettings(settings)), QString());
        QCOMPARE(m_calls.size(), 2);
        QCOMPARE(m_calls.at(0).name, QString("enrollLoyaltyCustomer"));
        const QVariantMap joined = m_calls.at(0).data;
        QCOMPARE(joined.value("storeId").toString(), QString("store1"));
        QCOMPARE(joined.value("customerId").toString(), QString("g1"));
        QCOMPARE(joined.value("marketingConsent").toBool(), true);
        QCOMPARE(joined.value("birthdayMonth").toLongLong(), qint64(7));
        QCOMPARE(joined.value("birthdayDay").toLongLong(), qint64(14));
        // No referrer was set, and none is made up: the value is null or absent, not an empty
        // text.
        QVERIFY(joined.value("referredBy").isNull());
        QCOMPARE(m_calls.at(1).name, QString("saveLoyaltySettings"));
        QCOMPARE(m_calls.at(1).data.value("settings").toMap(), settings.toMap());
        // The reason is a null string here, yet the type check below expects it to be sent as
        // text. An absent key would have no type at all.
        QCOMPARE(errorOf(loyalty.voidRewards("bill_9", QString())), QString());
        QCOMPARE(m_calls.at(2).name, QString("voidLoyaltyRewards"));
        QCOMPARE(m_calls.at(2).data.value("billId").toString(), QString("bill_9"));
        QCOMPARE(m_calls.at(2).data.value("reason").metaType(), QMetaType::fromType<QString>());
        // Enrolment on a live store is written by the server, so the device must not have stored a
        // record of its own.
        QVERIFY(!m_store->stored("users/store1/loyaltyCustomers/g1"));
    }

    void openCreditBillsComeFromTheServer()
    {
        // The number comes as a 64-bit integer and the remaining sum as a double, and both must
        // arrive in the typed bill unchanged.
        m_reply = {{"success", true},
                   {"bills", QVariantList{QVariantMap{{"id", "b7"}, {"billNumber", qint64(7)}, {"remaining", 20.5}}}}};
        const QList<LoyaltyCreditBill> open =
            awaitTask(context().services().get<const LoyaltyService>().creditBills("g1"));
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().name, QString("getLoyaltyCreditBills"));
        QCOMPARE(m_calls.first().data.value("customerId").toString(), QString("g1"));
        QCOMPARE(open, QList<LoyaltyCreditBill>({{"b7", 7, 20.5}}));
    }

    // The providers of the offers page and of a payment's bill choice read through the service.
    void theProvidersReadThroughTheService()
    {
        m_reply = {{"success", true},
                   {"bills", QVariantList{QVariantMap{{"id", "b7"}, {"billNumber", qint64(7)}, {"remaining", 20.5}}}}};
        // Seeded directly because on a live store the device doesn't write these records; the two
        // providers read them from the store, while the open bills come from the handler's reply.
        m_store->seed("users/store1/loyaltyCustomers/g1", {{"name", "Guest One"}, {"points", qint64(30)}});
        m_store->seed("users/store1/loyaltyLedger/reward_b1", {{"kind", "bill"}, {"points", qint64(3)},
                                                               {"createdAt", QVariant::fromValue(m_store->clock.now())}});
        ProviderScope& scope = context().providers();
        // This provider is keyed by customer, and that key must turn up as the customerId of the
        // call. The three results are held in locals so they stay watched while they load.
        const auto bills = scope.watch<LoyaltyCreditBillsProvider>(QStringLiteral("g1"));
        const auto enrolled = scope.watch<LoyaltyCustomersProvider>();
        const auto ledger = scope.watch<LoyaltyLedgerProvider>();
        QTRY_VERIFY(bills->hasValue() && enrolled->hasValue() && ledger->hasValue());
        QCOMPARE(bills->value(), QList<LoyaltyCreditBill>({{"b7", 7, 20.5}}));
        QCOMPARE(m_calls.first().data.value("customerId").toString(), QString("g1"));
        QCOMPARE(enrolled->value().size(), 1);
        QCOMPARE(enrolled->value().first().points, qint64(30));
        QCOMPARE(ledger->value().size(), 1);
        // The seeded map has no id field, so the value has to come from the document's own id.
        QCOMPARE(ledger->value().first().value("id").toString(), QString("reward_b1"));
    }

    // A demo credit bill owes its credit part less what was collected; a settled or cash one
    // owes nothing.
    void demoOpenCreditBillsOweTheirCredit()
    {
        startDemo();
        // A guest no other case here uses, so their bills can't get into the result.
        const QString guest = "customers_0190";
        // Just the credit part counts: 120 less 20 collected leaves 100, though the bill's total
        // is 300.
        putDemo("bills/open_part", {{"customerId", guest}, {"paymentMethod", "udhar"}, {"billNumber", qint64(41)},
                                    {"total", 300.0}, {"creditAmount", 120.0}, {"demoCreditCollected", 20.0}});
        // The 300 collected equals the total, so nothing is open and the bill must not be listed
        // at all, not even with a zero.
        putDemo("bills/open_settled", {{"customerId", guest}, {"paymentMethod", "udhar"}, {"billNumber", qint64(42)},
                                       {"total", 300.0}, {"demoCreditCollected", 300.0}});
        putDemo("bills/open_cash", {{"customerId", guest}, {"paymentMethod", "cash"}, {"billNumber", qint64(43)},
                                    {"total", 300.0}});
        QList<LoyaltyCreditBill> open = awaitTask(context().services().get<const LoyaltyService>().creditBills(guest));
        // The guest may have bills from the demo's own data; the id prefix keeps the ones written
        // here.
        open.removeIf([](const LoyaltyCreditBill& bill) { return !bill.id.startsWith("open_"); });
        QCOMPARE(open, QList<LoyaltyCreditBill>({{"open_part", 41, 100.0}}));
    }

    void demoEnrolmentAndSettingsRunTheRules()
    {
        // This case leaves a point value of 2 in the demo's settings, and startDemo doesn't put
        // those back. Qt Test runs slots in the order they are declared, so it belongs after the
        // demo cases that count on one rupee a point.
        startDemo();
        const LoyaltyService& loyalty = context().services().get<const LoyaltyService>();
        LoyaltyEnrollment enrollment;
        enrollment.customerId = "customers_0002";
        enrollment.birthdayMonth = 2;
        enrollment.birthdayDay = 30;
        QCOMPARE(errorOf(loyalty.enroll(enrollment)), LoyaltyEnrollmentRules::notADate);
        // 29 February is accepted, since a birthday is stored without a year and exists in leap
        // years. With the date now valid, the next refusal can only be about the referral.
        enrollment.birthdayDay = 29;
        enrollment.referredBy = "customers_0002";
        QCOMPARE(errorOf(loyalty.enroll(enrollment)), LoyaltyEnrollmentRules::selfReferral);
        enrollment.referredBy = "customers_0001";
        QCOMPARE(errorOf(loyalty.enroll(enrollment)), QString());
        const QVariantMap joined = demoDoc("loyaltyCustomers/customers_0002");
        // The request carries no name; it is taken from the customer's record.
        QCOMPARE(joined.value("name"), demoDoc("customers/customers_0002").value("name"));
        QCOMPARE(joined.value("referredBy").toString(), QString("customers_0001"));
        enrollment.customerId = "customers_none";
        // The referrer is cleared so that the unknown customer is the one thing left to refuse.
        enrollment.referredBy.reset();
        QCOMPARE(errorOf(loyalty.enroll(enrollment)), LoyaltyEnrollmentRules::noCustomer);

        LoyaltySettings settings;
        settings.enabled = true;
        // Zero is refused because the value must be positive. Each step corrects the previous
        // fault before making the next, so the texts can't mask one another.
        settings.pointValue = 0;
        QCOMPARE(errorOf(loyalty.saveSettings(settings)), LoyaltySettingsRules::notPositive);
        settings.pointValue = 2;
        settings.maximumRedeemPercent = 101;
        QCOMPARE(errorOf(loyalty.saveSettings(settings)), LoyaltySettingsRules::percentOutOfRange);
        // 100 is the highest percent allowed, one below the value just refused.
        settings.maximumRedeemPercent = 100;
        QCOMPARE(errorOf(loyalty.saveSettings(settings)), QString());
        QCOMPARE(demoDoc("loyaltySettings/program").value("pointValue").toDouble(), 2.0);
        // Cancelling rewards is not booked locally during a demo; the call fails with a text that
        // names the server function.
        QVERIFY(errorOf(loyalty.voidRewards("bill_9", "wrong guest")).contains("voidLoyaltyRewards"));
    }
};

// Services, storage and providers run on a core application here, without a window; its event loop
// is what lets the waiting checks see later updates.
QTEST_GUILESS_MAIN(TestLoyaltyService)
#include "tst_loyalty_service.moc"
