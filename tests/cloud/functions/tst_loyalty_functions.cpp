/*
 * Checks the loyalty functions of a local cloud over HTTP: reward bills, credit collections,
 * enrolment, programme settings, offers, reversals and links between a main store and its branch.
 * A test seeds documents with put(), calls a function with the token of a chosen account, and
 * compares the reply and then the stored documents. The accounts and the cloud live for the whole
 * run, while init() puts the programme, guest, customers and one offer back before each test or
 * data row. Bills and ledger entries are not cleared, so most tests take a fresh bill id. Many
 * calls are sent twice to show that a retry books nothing more.
 */
#include "core/data/db/field_transform.h"
#include "domain/functions/function_contract.h"
#include "domain/loyalty/credit_collection_rules.h"
#include "store/document_store_thread.h"
#include "support/cloud_call_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
using Reply = CloudCallClient::Reply;
using User = CloudCallClient::SignedIn;

const QString rewardsStore = QStringLiteral("hotel_rewards");
// Used both as the id of the ledger customer and as the id of the loyalty record, which live in
// two collections under the same key.
const QString rewardsGuest = QStringLiteral("guest_1");

// Turns a path such as coupons/offer_10 into users/hotel_rewards/coupons/offer_10.
QString inRewardsStore(const QString& path)
{
    return QStringLiteral("users/%1/%2").arg(rewardsStore, path);
}

// A bill of one line at 200 × 3 in the transfer form the till sends.
QJsonObject rewardBill(const QString& id, const QJsonObject& extra)
{
    // The totals are fixed numbers and are not worked out again from the lines. A caller that adds
    // a discount has to pass the matching total as well, for example a discount of 60 with a total
    // of 540.
    QJsonObject bill{{"id", id},
                     {"billNumber", 1001},
                     {"items", QJsonArray{QJsonObject{{"productId", "p1"}, {"name", "Thali"}, {"price", 200.0},
                                                      {"quantity", 3}}}},
                     {"total", 600.0},
                     {"subtotal", 600.0},
                     {"paymentMethod", "cash"},
                     {"customerId", rewardsGuest},
                     {"customerName", "Asha"},
                     {"receivedAmount", 600.0},
                     {"createdAt", "2026-03-01T12:00:00.000"},
                     {"date", "2026-03-01"}};
    // insert() replaces a key that is already there, so extra can override the fields above as
    // well as add new ones.
    for (auto field = extra.begin(); field != extra.end(); ++field)
        bill.insert(field.key(), field.value());
    return bill;
}
}

// The loyalty functions of the local cloud over loopback HTTP: a reward bill and a credit
// collection land once, on the domain's rules, for a caller holding the right in the store.
class TestLoyaltyFunctions : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Comes before the caller, which is built on this fixture's cloud, so that the caller is
    // destroyed first.
    std::unique_ptr<LocalCloudFixture> m_fixture;
    std::unique_ptr<CloudCallClient> m_caller;
    // Has no member document: the rights come from the ownerUid field of the store.
    User m_owner;
    User m_cashier;     // "/billing" and "/khata" in full
    User m_waiter;      // "/tables" only
    User m_marketer;    // "/coupons" in full
    // Counts up over the whole run and is not reset by init(), which leaves bills in place. A
    // number used twice would make a new bill look like a retry.
    int m_bills = 0;

    LocalCloud& cloud() { return m_fixture->cloud; }

    // Reads past the functions, directly from the store. A missing document gives nullopt, so
    // tests that dereference the result at once state by doing so that the document must exist.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    // Seeds a document without going through a function, so no loyalty rule is applied to it. It
    // returns after the commit has finished.
    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(cloud().store()->commit(request));
    }

    // Signs up an account and gives it an active membership of the rewards store. The rights map a
    // page to the actions allowed on it, for example "/tables" to view and update. The account
    // comes first because its uid is the member document's key.
    User member(const QString& email, const QVariantMap& rights)
    {
        const User account = m_caller->signUp(email);
        put(QStringLiteral("users/%1/members/%2").arg(rewardsStore, account.uid),
            {{"email", email}, {"displayName", email.section('@', 0, 0)}, {"role", "custom"}, {"status", "active"},
             {"permissionMode", "custom_only"}, {"customPermissions", rights}});
        return account;
    }

    // The store's programme, one enrolled guest with 200 points on the ledger and an offer.
    void resetStore()
    {
        // One point for each 100 spent, each point worth 1, at least 10 points at a time and at
        // most 20 percent of a bill. On a bill of 600 that caps redemption at 120. Stacking with
        // an offer is not set here.
        put(inRewardsStore("loyaltySettings/program"), {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0},
                                                {"minimumRedeemPoints", qint64(10)}, {"maximumRedeemPercent", 20.0}});
        put(inRewardsStore("loyaltyCustomers/" + rewardsGuest), {{"points", qint64(200)}, {"lifetimeSpend", 0.0}, {"visits", qint64(0)}});
        put(inRewardsStore("customers/" + rewardsGuest), {{"name", "Asha"}, {"phone", "9876543210"}, {"balance", 0.0}});
        put(inRewardsStore("customers/guest_2"), {{"name", "Ravi"}, {"phone", "9123456780"}, {"balance", 0.0}});
        // The second guest stays a customer but loses the loyalty record that an earlier test may
        // have given them, so enrolment tests start from a guest who is not enrolled.
        CommitRequest clear;
        clear.writes = {WriteOperation::remove(inRewardsStore("loyaltyCustomers/guest_2"))};
        awaitTask(cloud().store()->commit(clear));
        // Ten percent from a spend of 500, with its use count back at 0. Tests can therefore
        // compare the count with 0 or 1 whatever ran before.
        put(inRewardsStore("coupons/offer_10"), {{"code", "TEN"}, {"type", "percentage"}, {"value", 10.0},
                                        {"minOrderAmount", 500.0}, {"usedCount", qint64(0)}, {"isActive", true}});
    }

    QString nextBillId() { return QStringLiteral("bill_%1").arg(++m_bills); }

    // A token of nullopt means a caller who is not signed in.
    Reply call(const CallableFunction& function, const QJsonObject& data, const std::optional<QString>& token)
    {
        return m_caller->call(function.name, data, token);
    }

    // A credit of 0 means that the bill was paid in full. The credit travels beside the bill in
    // the request, not inside it.
    Reply saveBill(const QJsonObject& bill, const std::optional<QString>& token, double credit = 0)
    {
        return call(CloudFunctions::saveRewardBill, {{"storeId", rewardsStore}, {"bill", bill}, {"creditAmount", credit}}, token);
    }

    // Lets data rows name their caller in plain text. An empty or unknown name gives nullopt, a
    // call without a token. "forged" is the cashier's real token with one character added, so it
    // belongs to nobody although it looks like one.
    std::optional<QString> tokenOf(const QString& who)
    {
        if (who == "owner")
            return m_owner.idToken;
        if (who == "cashier")
            return m_cashier.idToken;
        if (who == "waiter")
            return m_waiter.idToken;
        if (who == "marketer")
            return m_marketer.idToken;
        if (who == "forged")
            return m_cashier.idToken + "x";
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        // The order is fixed by what each step needs: a started cloud for the caller, the caller
        // for the sign-ups, and the owner's uid for the store document.
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        cloud().start();
        m_caller = std::make_unique<CloudCallClient>(cloud());
        m_owner = m_caller->signUp("owner@rewards.example");
        put("users/" + rewardsStore, {{"shopName", "Rewards Kitchen"}, {"ownerUid", m_owner.uid}, {"status", "active"}});
        const QStringList all{"view", "create", "update", "delete"};
        // The rights are split so that the functions have both a permitted and a refused member:
        // the cashier may bill and collect but not manage offers, and the marketer the other way
        // round.
        m_cashier = member("cashier@rewards.example", {{"/billing", all}, {"/khata", all}});
        m_waiter = member("waiter@rewards.example", {{"/tables", QStringList{"view", "update"}}});
        m_marketer = member("marketer@rewards.example", {{"/coupons", all}});
    }

    // Qt Test calls this before each test function and, for tests with data, before each row.
    void init() { resetStore(); }

    void refusedCallsBookNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("change");   // merged into the bill
        QTest::addColumn<QJsonObject>("request");  // merged into the request
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");

        const QJsonObject none;
        // Ten percent of the 600 on the bill is the 60 given as discount.
        const QJsonObject offer{{"couponId", "offer_10"}, {"couponCode", "TEN"}, {"discount", 60.0}};
        QTest::newRow("no token") << "" << offer << none << 401 << "UNAUTHENTICATED" << QString();
        QTest::newRow("forged token") << "forged" << offer << none << 401 << "UNAUTHENTICATED" << QString();
        QTest::newRow("no billing right") << "waiter" << offer << none << 403 << "PERMISSION_DENIED"
                                          << "You do not have permission to create POS Billing.";
        // The owner's rights end at their own store: naming another store id in the same request
        // is refused.
        QTest::newRow("another store's owner")
            << "owner" << offer << QJsonObject{{"storeId", "hotel_other"}} << 403 << "PERMISSION_DENIED" << QString();
        QTest::newRow("offer gone") << "cashier" << QJsonObject{{"couponId", "offer_gone"}} << none << 400
                                    << "FAILED_PRECONDITION" << "Offer no longer exists.";
        // One line at 499.99 misses the offer's minimum of 500 by a hair. The bill's total and
        // subtotal still say 600, so the refusal also shows that the minimum is measured on the
        // lines and not on the sums sent along.
        QTest::newRow("offer below its minimum")
            << "cashier"
            << QJsonObject{{"couponId", "offer_10"},
                           {"items", QJsonArray{QJsonObject{{"productId", "p1"}, {"name", "Thali"}, {"price", 499.99},
                                                            {"quantity", 1}}}}}
            << none << 400 << "FAILED_PRECONDITION" << "Offer is expired or its minimum spend is not reached.";
        // 60 points are worth 60.00, and 59.98 is off by 0.02. The accepted bill further down
        // sends 60.005, so a difference of half a hundredth passes and one of two hundredths does
        // not.
        QTest::newRow("points valued wrong")
            << "cashier" << QJsonObject{{"loyaltyPoints", 60}, {"loyaltyDiscount", 59.98}} << none << 400
            << "FAILED_PRECONDITION" << "Points exceed the redemption limit.";
        // The guest holds 200 points, so 201 is one too many even though the discount matches the
        // points.
        QTest::newRow("more points than held")
            << "cashier" << QJsonObject{{"loyaltyPoints", 201}, {"loyaltyDiscount", 201.0}} << none << 400
            << "FAILED_PRECONDITION" << "This bill is not eligible for points redemption.";
        // Here the request's own "bill" key is replaced by a text, so the function finds no object
        // to read.
        QTest::newRow("no bill") << "cashier" << offer << QJsonObject{{"bill", "bill"}} << 400 << "INVALID_ARGUMENT" << QString();
        // The id becomes part of a document path, where a slash would point to a different place.
        QTest::newRow("a bill id that is a path")
            << "cashier" << QJsonObject{{"id", "a/b"}, {"couponId", "offer_10"}} << none << 400 << "INVALID_ARGUMENT" << QString();
        // Numbers must arrive as JSON numbers; a text that merely looks like one is not converted.
        QTest::newRow("a total of text") << "cashier" << QJsonObject{{"total", "600"}, {"couponId", "offer_10"}} << none << 400
                                         << "INVALID_ARGUMENT" << QString();
        QTest::newRow("a negative credit") << "cashier" << offer << QJsonObject{{"creditAmount", -5}} << 400
                                           << "INVALID_ARGUMENT" << QString();
        QTest::newRow("no time") << "cashier" << QJsonObject{{"createdAt", "yesterday"}, {"couponId", "offer_10"}} << none
                                 << 400 << "INVALID_ARGUMENT" << QString();
    }

    void refusedCallsBookNothing()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, change);
        QFETCH(QJsonObject, request);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, message);

        // A fresh id for each row, so that a bill found afterwards could only have come from this
        // call.
        const QString id = nextBillId();
        QJsonObject data{{"storeId", rewardsStore}, {"bill", rewardBill(id, change)}, {"creditAmount", 0}};
        // Merged after the bill has been put in, so a row can replace the bill itself, the store
        // id or the credit.
        for (auto field = request.begin(); field != request.end(); ++field)
            data.insert(field.key(), field.value());
        const Reply reply = call(CloudFunctions::saveRewardBill, data, tokenOf(who));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.errorStatus(), error);
        if (!message.isEmpty())
            QCOMPARE(reply.errorMessage(), message);
        // A refusal has to leave all three places alone that a reward bill touches: the bill, the
        // offer's use count and the guest's points.
        QVERIFY(!stored(inRewardsStore("bills/" + id)));
        QCOMPARE(stored(inRewardsStore("coupons/offer_10"))->value("usedCount").toLongLong(), qint64(0));
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(200));
    }

    void aRewardBillLandsOnceForWhoeverMayBill_data()
    {
        QTest::addColumn<QString>("who");
        // The owner is allowed through the store document and the cashier through a member
        // document, so the two rows take different ways to the same right.
        QTest::newRow("owner") << "owner";
        QTest::newRow("member with the billing right") << "cashier";
    }

    void aRewardBillLandsOnceForWhoeverMayBill()
    {
        QFETCH(QString, who);
        const QString id = nextBillId();
        // An offer and 60 points (worth ₹60 at ₹1 a point, within 20% of ₹600) on one bill.
        put(inRewardsStore("loyaltySettings/program"), {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0},
                                                {"minimumRedeemPoints", qint64(10)}, {"maximumRedeemPercent", 20.0},
                                                {"allowStacking", true}});
        // The discount of 120 is the offer's 60 plus the points' 60, which leaves 600 - 120 = 480.
        // The programme was written again above with allowStacking because this bill uses an offer
        // and points together.
        const QJsonObject bill = rewardBill(id, {{"couponId", "offer_10"}, {"couponCode", "TEN"}, {"discount", 120.0},
                                             {"loyaltyPoints", 60}, {"loyaltyDiscount", 60.005}, {"total", 480.0}});
        // The second round sends the identical bill and gets the same success reply, so a till
        // that lost the first answer can simply repeat the call.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Reply reply = saveBill(bill, tokenOf(who));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.result(), QJsonObject({{"success", true}}));
        }
        const std::optional<QVariantMap> saved = stored(inRewardsStore("bills/" + id));
        QVERIFY(saved);
        QCOMPARE(saved->value("billNumber").toLongLong(), qint64(1001));
        QCOMPARE(saved->value("total").toDouble(), 480.0);
        QCOMPARE(saved->value("couponId").toString(), QStringLiteral("offer_10"));
        QCOMPARE(saved->value("loyaltyPoints").toLongLong(), qint64(60));
        QCOMPARE(saved->value("creditAmount").toDouble(), 0.0);
        // The bill's time arrives as text and is stored as a Timestamp, equal to the one parsed
        // from the same text.
        QCOMPARE(saved->value("createdAt").value<Timestamp>(), *Timestamp::fromIsoString("2026-03-01T12:00:00.000"));
        // Once: one use of the offer, 60 points spent and 4 earned on ₹480, one visit.
        QCOMPARE(stored(inRewardsStore("coupons/offer_10"))->value("usedCount").toLongLong(), qint64(1));
        const QVariantMap customer = *stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest));
        // 480 at one point per 100 earns 4, with the remaining 80 earning nothing: 200 - 60 + 4 =
        // 144. A retry booked twice would give 88.
        QCOMPARE(customer.value("points").toLongLong(), qint64(200 - 60 + 4));
        QCOMPARE(customer.value("lifetimeSpend").toDouble(), 480.0);
        QCOMPARE(customer.value("visits").toLongLong(), qint64(1));
        QVERIFY(customer.value("lastVisitAt").canConvert<Timestamp>());
        QVERIFY(customer.value("lastTransactionAt").canConvert<Timestamp>());
        const QVariantMap entry = *stored(inRewardsStore("loyaltyLedger/reward_" + id));
        // A single ledger entry holds the net of the bill, 4 earned less 60 spent, while "earned"
        // keeps the 4 on its own. Its id is built from the bill id.
        QCOMPARE(entry.value("points").toLongLong(), qint64(-56));
        QCOMPARE(entry.value("earned").toLongLong(), qint64(4));
        QCOMPARE(entry.value("kind").toString(), QStringLiteral("bill"));
    }

    // An order's bill with an offer is the order's one bill: a second till's bill of it (another
    // number) or a bill of an order already billed or cancelled is refused and books nothing;
    // the same bill sent again is a retry. The bill that lands marks the order billed and frees
    // its table in the same commit.
    void anOrdersRewardBillLandsOnce_data()
    {
        QTest::addColumn<QString>("orderStatus");
        QTest::addColumn<int>("secondNumber");   // 0: none sent
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // The same number as the first bill, 1001, marks the second call as a retry, so it
        // succeeds.
        QTest::newRow("open order, then a retry") << "served" << 1001 << 200 << "" << "";
        // The bill id is the same but the number 1002 is not, which tells a different bill of the
        // order from a retry.
        QTest::newRow("open order, then another till") << "served" << 1002 << 409 << "ALREADY_EXISTS"
                                                       << "Order #41 is already billed.";
        QTest::newRow("order billed already") << "billed" << 0 << 409 << "ALREADY_EXISTS" << "Order #41 is already billed.";
        QTest::newRow("order cancelled") << "cancelled" << 0 << 400 << "FAILED_PRECONDITION"
                                         << "Order #41 is already cancelled.";
    }
    void anOrdersRewardBillLandsOnce()
    {
        QFETCH(QString, orderStatus);
        QFETCH(int, secondNumber);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, message);
        // The rows share one bill id, and init() does not remove bills. Without this the second
        // row would meet the first row's bill.
        CommitRequest unbilled;
        unbilled.writes = {WriteOperation::remove(inRewardsStore("bills/reward_order_o41"))};
        awaitTask(cloud().store()->commit(unbilled));
        // The order and its table point at each other, as they do while guests are seated. The row
        // decides whether the order can still be billed.
        put(inRewardsStore("orders/o41"), {{"orderNumber", qint64(41)}, {"status", orderStatus}, {"tableId", "t4"}});
        put(inRewardsStore("tables/t4"), {{"number", qint64(4)}, {"status", "occupied"}, {"currentOrderId", "o41"}});
        // The two calls differ in the bill number alone; id, order, table and amounts stay equal.
        const auto orderBill = [](int number) {
            return rewardBill("reward_order_o41", {{"billNumber", number}, {"orderId", "o41"}, {"tableId", "t4"},
                                                   {"couponId", "offer_10"}, {"discount", 60.0}, {"total", 540.0}});
        };
        const Reply first = saveBill(orderBill(1001), m_cashier.idToken);
        // Of the statuses used in the rows, "served" is the one that can still be billed. For the
        // others the first call is already the refused one, and no second is sent.
        const bool open = orderStatus == QLatin1String("served");
        if (open) {
            QCOMPARE(first.status, 200);
            const Reply second = saveBill(orderBill(secondNumber), m_cashier.idToken);
            QCOMPARE(second.status, status);
            QCOMPARE(second.errorStatus(), error);
            if (!message.isEmpty())
                QCOMPARE(second.errorMessage(), message);
        } else {
            QCOMPARE(first.status, status);
            QCOMPARE(first.errorStatus(), error);
            QCOMPARE(first.errorMessage(), message);
        }
        // The bill exists exactly when the order was open, and it keeps number 1001 even after the
        // till with 1002 was turned away.
        const std::optional<QVariantMap> saved = stored(inRewardsStore("bills/reward_order_o41"));
        QCOMPARE(saved.has_value(), open);
        if (saved)
            QCOMPARE(saved->value("billNumber").toLongLong(), qint64(1001));
        // Also covers the refused second till: one bill landed, so the offer counts one use.
        QCOMPARE(stored(inRewardsStore("coupons/offer_10"))->value("usedCount").toLongLong(), qint64(open ? 1 : 0));
        QCOMPARE(stored(inRewardsStore("orders/o41"))->value("status").toString(), open ? QStringLiteral("billed") : orderStatus);
        const QVariantMap table = *stored(inRewardsStore("tables/t4"));
        // Table and order change together with the bill. After a refusal the table is still
        // occupied and still names its order.
        QCOMPARE(table.value("status").toString(), open ? QStringLiteral("available") : QStringLiteral("occupied"));
        // isNull() is true for a null or missing field, so this asks for a cleared link after
        // billing and for an intact one otherwise.
        QCOMPARE(table.value("currentOrderId").isNull(), open);
    }

    void aCreditBillAndItsCollectionLandOnce()
    {
        const QString id = nextBillId();
        // A bill of 540 left wholly on credit: the received amount is null, and saveBill is given
        // the same 540 as credit.
        const QJsonObject bill = rewardBill(id, {{"couponId", "offer_10"}, {"discount", 60.0}, {"total", 540.0},
                                             {"paymentMethod", "udhar"}, {"receivedAmount", QJsonValue()}});
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(saveBill(bill, m_cashier.idToken, 540).status, 200);
        // Two identical calls raise the balance once; a second booking would have made it 1080.
        QCOMPARE(stored(inRewardsStore("customers/" + rewardsGuest))->value("balance").toDouble(), 540.0);
        QCOMPARE(stored(inRewardsStore("transactions/credit_" + id))->value("amount").toDouble(), 540.0);
        // A credit bill earns nothing until it is paid.
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(200));

        // The collection id is what marks a retry: the same id sent again is answered as a success
        // without taking the money off a second time.
        const auto collect = [&](const QString& collectionId, double amount, const std::optional<QString>& token) {
            return call(CloudFunctions::collectLoyaltyCredit,
                        {{"storeId", rewardsStore}, {"customerId", rewardsGuest}, {"billId", id}, {"collectionId", collectionId},
                         {"amount", amount}, {"paymentMode", "cash"}, {"note", QJsonValue()}},
                        token);
        };
        // The refused attempts use the id pay_1 too. That the cashier's collection under pay_1 is
        // still booked below shows that they left nothing behind.
        QCOMPARE(collect("pay_1", 40, m_waiter.idToken).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(collect("pay_1", 40, std::nullopt).errorStatus(), QStringLiteral("UNAUTHENTICATED"));
        // One hundredth above the 540 owed is already too much.
        const Reply over = collect("pay_1", 540.01, m_cashier.idToken);
        QCOMPARE(over.errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        QCOMPARE(over.errorMessage(), QStringLiteral("Collection exceeds the remaining bill balance."));
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(collect("pay_1", 40, m_cashier.idToken).status, 200);
        // 540 - 40 = 500, although the collection was sent twice.
        QCOMPARE(stored(inRewardsStore("customers/" + rewardsGuest))->value("balance").toDouble(), 500.0);
        QCOMPARE(stored(inRewardsStore("bills/" + id))->value("loyaltyCreditCollected").toDouble(), 40.0);
        // With 500 still open the bill has earned nothing, so there is no ledger entry yet.
        QVERIFY(!stored(inRewardsStore("loyaltyLedger/collection_" + id)));
        // The last rupee earns the bill's 5 points, once.
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(collect("pay_2", 500, m_owner.idToken).status, 200);
        // 500 - 500 = 0. The owner collects this part, so the right to do so is not tied to the
        // member who took the first one.
        QCOMPARE(stored(inRewardsStore("customers/" + rewardsGuest))->value("balance").toDouble(), 0.0);
        QCOMPARE(stored(inRewardsStore("transactions/pay_2"))->value("type").toString(), QStringLiteral("payment"));
        // The bill of 540 earns 5 points when it is fully paid, which takes 200 to 205.
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(205));
        // The entry is named after the bill and not after a collection, so one bill has one such
        // entry however many payments it took.
        QCOMPARE(stored(inRewardsStore("loyaltyLedger/collection_" + id))->value("earned").toLongLong(), qint64(5));
    }

    // An enrolment that would be accepted: the second guest, born on 29 February, referred by the
    // enrolled first guest. It stands among the slots, but Qt Test runs only those that return
    // void and take no arguments.
    QJsonObject enrolment(const QJsonObject& change)
    {
        QJsonObject data{{"storeId", rewardsStore}, {"customerId", "guest_2"}, {"marketingConsent", true},
                         {"birthdayMonth", 2}, {"birthdayDay", 29}, {"referredBy", rewardsGuest}};
        for (auto field = change.begin(); field != change.end(); ++field)
            data.insert(field.key(), field.value());
        return data;
    }

    void refusedEnrolmentsWriteNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");

        const QJsonObject none;
        QTest::newRow("no token") << "" << none << "UNAUTHENTICATED" << QString();
        // The cashier's full rights to billing and to the khata do not include enrolment.
        QTest::newRow("billing only") << "cashier" << none << "PERMISSION_DENIED" << QString();
        QTest::newRow("another store's id")
            << "marketer" << QJsonObject{{"storeId", "hotel_other"}} << "PERMISSION_DENIED" << QString();
        QTest::newRow("no such customer") << "marketer" << QJsonObject{{"customerId", "guest_9"}} << "FAILED_PRECONDITION"
                                          << "Customer does not exist.";
        // The month stays at the February of the base request, so changing the day to 30 is enough
        // to make an impossible date. Day 29 is accepted in the test that follows.
        QTest::newRow("30 February") << "marketer" << QJsonObject{{"birthdayDay", 30}} << "INVALID_ARGUMENT"
                                     << "Birthday month and day must make a real date.";
        QTest::newRow("month 13") << "marketer" << QJsonObject{{"birthdayMonth", 13}} << "INVALID_ARGUMENT" << QString();
        QTest::newRow("day of text") << "marketer" << QJsonObject{{"birthdayDay", "4"}} << "INVALID_ARGUMENT" << QString();
        QTest::newRow("consent of text") << "marketer" << QJsonObject{{"marketingConsent", "yes"}} << "INVALID_ARGUMENT"
                                         << QString();
        // The request enrols guest_2, so naming guest_2 as the referrer makes the customer their
        // own.
        QTest::newRow("self-referral") << "marketer" << QJsonObject{{"referredBy", "guest_2"}} << "INVALID_ARGUMENT"
                                       << "A customer cannot refer themselves.";
        QTest::newRow("referrer not enrolled") << "marketer" << QJsonObject{{"referredBy", "guest_9"}}
                                               << "FAILED_PRECONDITION" << "The referrer must be an enrolled customer.";
        // The referrer's id is used to look up a document, so an id with a slash is refused as a
        // bad argument before the question whether that customer is enrolled.
        QTest::newRow("referrer a path") << "marketer" << QJsonObject{{"referredBy", "a/b"}} << "INVALID_ARGUMENT" << QString();
    }

    void refusedEnrolmentsWriteNothing()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, change);
        QFETCH(QString, error);
        QFETCH(QString, message);

        const Reply reply = call(CloudFunctions::enrollLoyaltyCustomer, enrolment(change), tokenOf(who));
        QCOMPARE(reply.errorStatus(), error);
        if (!message.isEmpty())
            QCOMPARE(reply.errorMessage(), message);
        QVERIFY(!stored(inRewardsStore("loyaltyCustomers/guest_2")));
        // guest_9 is named in the rows as a customer and as a referrer, and being named must not
        // create a record.
        QVERIFY(!stored(inRewardsStore("loyaltyCustomers/guest_9")));
    }

    void anEnrolmentTakesTheLedgerNameAndKeepsThePoints()
    {
        const Reply joined = call(CloudFunctions::enrollLoyaltyCustomer, enrolment({}), m_marketer.idToken);
        QCOMPARE(joined.status, 200);
        QCOMPARE(joined.result(), QJsonObject({{"success", true}}));
        QVariantMap record = *stored(inRewardsStore("loyaltyCustomers/guest_2"));
        // The request carries neither name nor phone; both come from the customer document of the
        // store's ledger.
        QCOMPARE(record.value("name").toString(), QStringLiteral("Ravi"));
        QCOMPARE(record.value("phone").toString(), QStringLiteral("9123456780"));
        QCOMPARE(record.value("birthdayMonth").toLongLong(), qint64(2));
        // Month and day are stored without a year, so 29 February is a valid birthday.
        QCOMPARE(record.value("birthdayDay").toLongLong(), qint64(29));
        QCOMPARE(record.value("referredBy").toString(), rewardsGuest);
        QCOMPARE(record.value("marketingConsent").toBool(), true);

        // Enrolling the guest again changes what they gave, never their points.
        const Reply again = call(CloudFunctions::enrollLoyaltyCustomer,
                                 {{"storeId", rewardsStore}, {"customerId", rewardsGuest}, {"marketingConsent", false},
                                  {"birthdayMonth", 0}, {"birthdayDay", 0}, {"referredBy", QJsonValue()}},
                                 m_owner.idToken);
        // This call clears what was given before: month and day 0 stand for no birthday, and a
        // null referrer for none.
        QCOMPARE(again.status, 200);
        record = *stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest));
        // The 200 points seeded by resetStore() are still there, so enrolling again does not start
        // the record afresh.
        QCOMPARE(record.value("points").toLongLong(), qint64(200));
        // The seeded loyalty record had no name, so this one was taken from the customer document
        // during the call.
        QCOMPARE(record.value("name").toString(), QStringLiteral("Asha"));
        QCOMPARE(record.value("birthdayMonth").toLongLong(), qint64(0));
        QVERIFY(record.value("referredBy").isNull());
    }

    void refusedSettingsNameTheirField_data()
    {
        QTest::addColumn<QString>("who");
        // Each row changes one field of settings that are otherwise valid, so the message expected
        // belongs to that field.
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");

        const QJsonObject none;
        QTest::newRow("no token") << "" << none << "UNAUTHENTICATED" << QString();
        QTest::newRow("billing only") << "cashier" << none << "PERMISSION_DENIED" << QString();
        // Points are the spend divided by this number, so 0 cannot be allowed.
        QTest::newRow("spend per point 0") << "marketer" << QJsonObject{{"spendPerPoint", 0}} << "INVALID_ARGUMENT"
                                           << "Spend per point and point value must be positive.";
        QTest::newRow("point value below 0") << "marketer" << QJsonObject{{"pointValue", -1}} << "INVALID_ARGUMENT"
                                             << "Spend per point and point value must be positive.";
        QTest::newRow("percent 0") << "marketer" << QJsonObject{{"maximumRedeemPercent", 0}} << "INVALID_ARGUMENT"
                                   << "Maximum redeem percent must be above 0 and at most 100.";
        // The upper bound itself is allowed: the test after this one saves a programme with
        // exactly 100 percent.
        QTest::newRow("percent 100.5") << "marketer" << QJsonObject{{"maximumRedeemPercent", 100.5}} << "INVALID_ARGUMENT"
                                       << "Maximum redeem percent must be above 0 and at most 100.";
        QTest::newRow("negative minimum") << "marketer" << QJsonObject{{"minimumRedeemPoints", -1}} << "INVALID_ARGUMENT"
                                          << "Minimum redeem points cannot be negative.";
        QTest::newRow("negative expiry") << "marketer" << QJsonObject{{"expiryDays", -30}} << "INVALID_ARGUMENT"
                                         << "Expiry days cannot be negative.";
        QTest::newRow("negative referral points") << "marketer" << QJsonObject{{"referralPoints", -5}} << "INVALID_ARGUMENT"
                                                  << "Referral points cannot be negative.";
        QTest::newRow("negative referral spend") << "marketer" << QJsonObject{{"referralMinimumSpend", -0.5}}
                                                 << "INVALID_ARGUMENT" << "Referral minimum spend cannot be negative.";
        // The tier as a whole replaces the empty list of the base settings, and just its minimum
        // spend is wrong.
        QTest::newRow("tier below 0")
            << "marketer"
            << QJsonObject{{"tiers", QJsonArray{QJsonObject{{"name", "Gold"}, {"minimumSpend", -1}, {"multiplier", 2}}}}}
            << "INVALID_ARGUMENT" << "Tier minimum spend cannot be negative.";
        QTest::newRow("tier multiplier 0")
            << "marketer"
            << QJsonObject{{"tiers", QJsonArray{QJsonObject{{"name", "Gold"}, {"minimumSpend", 100}, {"multiplier", 0}}}}}
            << "INVALID_ARGUMENT" << "Tier multiplier must be positive.";
        QTest::newRow("a tier of text") << "marketer" << QJsonObject{{"tiers", QJsonArray{"Gold"}}} << "INVALID_ARGUMENT"
                                        << QString();
        QTest::newRow("spend of text") << "marketer" << QJsonObject{{"spendPerPoint", "100"}} << "INVALID_ARGUMENT" << QString();
        QTest::newRow("enabled of text") << "marketer" << QJsonObject{{"enabled", "true"}} << "INVALID_ARGUMENT" << QString();
    }

    void refusedSettingsNameTheirField()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, change);
        QFETCH(QString, error);
        QFETCH(QString, message);

        // The spend per point of 50 differs from the 100 that resetStore() stores, so the check at
        // the end would notice if a refused save had been written.
        QJsonObject settings{{"enabled", false}, {"spendPerPoint", 50.0}, {"pointValue", 2.0}, {"minimumRedeemPoints", 5},
                             {"maximumRedeemPercent", 30.0}, {"expiryDays", 0}, {"allowStacking", false},
                             {"referralPoints", 0}, {"referralMinimumSpend", 0}, {"tiers", QJsonArray()}};
        for (auto field = change.begin(); field != change.end(); ++field)
            settings.insert(field.key(), field.value());
        const Reply reply =
            call(CloudFunctions::saveLoyaltySettings, {{"storeId", rewardsStore}, {"settings", settings}}, tokenOf(who));
        QCOMPARE(reply.errorStatus(), error);
        if (!message.isEmpty())
            QCOMPARE(reply.errorMessage(), message);
        QCOMPARE(stored(inRewardsStore("loyaltySettings/program"))->value("spendPerPoint").toDouble(), 100.0);
    }

    void savedSettingsReplaceTheProgrammeButNotItsBranchLink()
    {
        // Starts from a programme that is linked to another store, which is the one field the save
        // below must not touch.
        put(inRewardsStore("loyaltySettings/program"), {{"enabled", true}, {"sharedProgramStoreId", "hotel_main"}});
        // Several values sit on their limits: no minimum of points, 100 percent, and a tier from a
        // spend of 0. The request also tries to set a different link.
        const QJsonObject settings{{"enabled", true}, {"spendPerPoint", 50.0}, {"pointValue", 0.5},
                                   {"minimumRedeemPoints", 0}, {"maximumRedeemPercent", 100.0}, {"expiryDays", 365},
                                   {"allowStacking", true}, {"referralPoints", 25}, {"referralMinimumSpend", 300.0},
                                   {"tiers", QJsonArray{QJsonObject{{"name", "Gold"}, {"minimumSpend", 0}, {"multiplier", 1.5}}}},
                                   {"sharedProgramStoreId", "hotel_elsewhere"}};
        const Reply reply =
            call(CloudFunctions::saveLoyaltySettings, {{"storeId", rewardsStore}, {"settings", settings}}, m_marketer.idToken);
        QCOMPARE(reply.status, 200);
        const QVariantMap saved = *stored(inRewardsStore("loyaltySettings/program"));
        QCOMPARE(saved.value("spendPerPoint").toDouble(), 50.0);
        QCOMPARE(saved.value("pointValue").toDouble(), 0.5);
        QCOMPARE(saved.value("expiryDays").toLongLong(), qint64(365));
        QCOMPARE(saved.value("referralPoints").toLongLong(), qint64(25));
        QCOMPARE(saved.value("tiers").toList().size(), 1);
        // The stored link wins over the "hotel_elsewhere" in the request: saving settings cannot
        // move a store to another programme.
        QCOMPARE(saved.value("sharedProgramStoreId").toString(), QStringLiteral("hotel_main"));
    }

    // A part-credit bill is owed only its credit: the open bills list that, and a collection
    // past it is refused.
    void aPartCreditBillIsOwedItsCreditOnly()
    {
        const QString id = nextBillId();
        // Of the 540 on this bill 340 were paid at the till, which leaves the 200 passed as
        // credit.
        const QJsonObject bill = rewardBill(id, {{"couponId", "offer_10"}, {"discount", 60.0}, {"total", 540.0},
                                             {"paymentMethod", "udhar"}, {"receivedAmount", 340.0}});
        QCOMPARE(saveBill(bill, m_cashier.idToken, 200).status, 200);
        // Takes the token as a parameter so that the same request can be tried without one and
        // with one that lacks the right.
        const auto openBills = [&](const std::optional<QString>& token) {
            return call(CloudFunctions::getLoyaltyCreditBills, {{"storeId", rewardsStore}, {"customerId", rewardsGuest}},
                        token);
        };
        QCOMPARE(openBills(std::nullopt).errorStatus(), QStringLiteral("UNAUTHENTICATED"));
        QCOMPARE(openBills(m_waiter.idToken).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        // Looks the bill up by id, because earlier tests may have left other credit bills for this
        // guest. It gives 0 for a bill that is not listed as well, so a paid bill passes whether
        // it is listed with 0 or left out.
        const auto remainingOf = [&]() {
            const Reply reply = openBills(m_cashier.idToken);
            for (const QJsonValue& open : reply.result().value("bills").toArray())
                if (open.toObject().value("id").toString() == id)
                    return open.toObject().value("remaining").toDouble();
            return 0.0;
        };
        QCOMPARE(remainingOf(), 200.0);
        const auto collect = [&](const QString& collectionId, double amount) {
            return call(CloudFunctions::collectLoyaltyCredit,
                        {{"storeId", rewardsStore}, {"customerId", rewardsGuest}, {"billId", id}, {"collectionId", collectionId},
                         {"amount", amount}, {"paymentMode", "upi"}, {"note", QJsonValue()}},
                        m_cashier.idToken);
        };
        // The limit is the 200 of credit and not the bill's total of 540. The refused id part_1 is
        // used again on the next line and is accepted.
        QCOMPARE(collect("part_1", 200.01).errorMessage(), CreditCollectionRules::overRemaining);
        QCOMPARE(collect("part_1", 150).status, 200);
        // 200 - 150 = 50 is still to be collected.
        QCOMPARE(remainingOf(), 50.0);
        // This payment of 50 closes the bill, and the ledger entry checked below holds 5 points:
        // they are counted on the 540 of the bill, not on the 50 or the 200.
        QCOMPARE(collect("part_2", 50).status, 200);
        QCOMPARE(remainingOf(), 0.0);
        // Its last rupee earns the points of the whole bill.
        QCOMPARE(stored(inRewardsStore("loyaltyLedger/collection_" + id))->value("earned").toLongLong(), qint64(5));
    }

    // Builds an offer that would be accepted, with its optional limits sent as null, and lets a
    // test change fields of it. The editing flag tells a change of an existing offer from the
    // making of a new one.
    QJsonObject offerSave(const QString& id, bool editing, const QJsonObject& change)
    {
        QJsonObject offer{{"code", "FEST20"}, {"type", "percentage"}, {"value", 20.0}, {"minOrderAmount", 300.0},
                          {"maxDiscount", QJsonValue()}, {"validFrom", "2026-03-01T00:00:00.000Z"},
                          {"validUntil", QJsonValue()}, {"maxUses", QJsonValue()}, {"maxUsesPerCustomer", QJsonValue()},
                          {"isActive", true}, {"isHappyHour", false}, {"happyHourStart", QJsonValue()},
                          {"happyHourEnd", QJsonValue()}};
        for (auto field = change.begin(); field != change.end(); ++field)
            offer.insert(field.key(), field.value());
        return {{"storeId", rewardsStore}, {"offerId", id}, {"editing", editing}, {"offer", offer}};
    }

    void refusedOffersWriteNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");

        const QJsonObject none;
        QTest::newRow("no token") << "" << false << none << "UNAUTHENTICATED" << QString();
        QTest::newRow("billing only") << "cashier" << false << none << "PERMISSION_DENIED" << QString();
        // resetStore() keeps an offer with the code "TEN". The spaces and small letters show that
        // codes are compared after trimming and without regard to case.
        QTest::newRow("a code another offer holds")
            << "marketer" << false << QJsonObject{{"code", " ten "}} << "FAILED_PRECONDITION"
            << "An offer with this code already exists.";
        // No offer is stored under the id offer_new, so there is nothing to edit.
        QTest::newRow("an edit of no offer") << "marketer" << true << none << "FAILED_PRECONDITION" << "Offer no longer exists.";
        QTest::newRow("a value of text") << "marketer" << false << QJsonObject{{"value", "20"}} << "INVALID_ARGUMENT" << QString();
        // The base offer is a percentage, so 110 would take off more than the whole bill.
        QTest::newRow("110% off") << "marketer" << false << QJsonObject{{"value", 110}} << "INVALID_ARGUMENT" << QString();
        QTest::newRow("no code") << "marketer" << false << QJsonObject{{"code", "  "}} << "INVALID_ARGUMENT" << QString();
        QTest::newRow("a time of text") << "marketer" << false << QJsonObject{{"validFrom", "soon"}} << "INVALID_ARGUMENT"
                                        << QString();
        QTest::newRow("hour 24") << "marketer" << false << QJsonObject{{"happyHourStart", 24}} << "INVALID_ARGUMENT" << QString();
    }

    void refusedOffersWriteNothing()
    {
        QFETCH(QString, who);
        QFETCH(bool, editing);
        QFETCH(QJsonObject, change);
        QFETCH(QString, error);
        QFETCH(QString, message);

        const Reply reply = call(CloudFunctions::saveLoyaltyOffer, offerSave("offer_new", editing, change), tokenOf(who));
        QCOMPARE(reply.errorStatus(), error);
        if (!message.isEmpty())
            QCOMPARE(reply.errorMessage(), message);
        // The rows share this id without any cleaning up in between, because none of them may ever
        // create it.
        QVERIFY(!stored(inRewardsStore("coupons/offer_new")));
    }

    void anOfferHoldsItsCodeAndKeepsItsUses()
    {
        // Both calls say that the offer is new. The second is a retry and must not be refused on
        // account of the code that the first one stored.
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(call(CloudFunctions::saveLoyaltyOffer, offerSave("offer_fest", false, {{"code", " fest20 "}}),
                          m_marketer.idToken)
                         .status,
                     200);
        QVariantMap saved = *stored(inRewardsStore("coupons/offer_fest"));
        // Sent as " fest20 " and stored trimmed and in capitals.
        QCOMPARE(saved.value("code").toString(), QStringLiteral("FEST20"));
        QCOMPARE(saved.value("usedCount").toLongLong(), qint64(0));
        QVERIFY(saved.value("createdAt").canConvert<Timestamp>());
        QCOMPARE(saved.value("validFrom").value<Timestamp>(), *Timestamp::fromIsoString("2026-03-01T00:00:00.000Z"));
        // A second offer may not take the code; an edit keeps the uses and may rename it.
        QCOMPARE(call(CloudFunctions::saveLoyaltyOffer, offerSave("offer_copy", false, {}), m_owner.idToken).errorMessage(),
                 QStringLiteral("An offer with this code already exists."));
        // Imitates four uses of the offer by writing the saved document back with just its count
        // changed, so the edit below has something to preserve.
        put(inRewardsStore("coupons/offer_fest"), [&] {
            QVariantMap used = saved;
            used.insert("usedCount", qint64(4));
            return used;
        }());
        // The edit sends no use count; the function has to carry over the stored one.
        QCOMPARE(call(CloudFunctions::saveLoyaltyOffer, offerSave("offer_fest", true, {{"code", "FEST25"}, {"value", 25.0}}),
                      m_marketer.idToken)
                     .status,
                 200);
        saved = *stored(inRewardsStore("coupons/offer_fest"));
        QCOMPARE(saved.value("code").toString(), QStringLiteral("FEST25"));
        QCOMPARE(saved.value("value").toDouble(), 25.0);
        // A save that wrote the offer afresh would have put this back to 0.
        QCOMPARE(saved.value("usedCount").toLongLong(), qint64(4));
        // The same request was refused above. It passes now because the rename to FEST25 has given
        // the code FEST20 free.
        QCOMPARE(call(CloudFunctions::saveLoyaltyOffer, offerSave("offer_copy", false, {}), m_owner.idToken).status, 200);
        QCOMPARE(stored(inRewardsStore("coupons/offer_copy"))->value("code").toString(), QStringLiteral("FEST20"));
    }

    void aReversalTakesBackTheBillOnceAndLeavesTheKhata()
    {
        const QString id = nextBillId();
        // A paid bill of 540 brings the guest 5 points, one visit and 540 of lifetime spend, which
        // the reversal has to take back.
        QCOMPARE(saveBill(rewardBill(id, {{"couponId", "offer_10"}, {"discount", 60.0}, {"total", 540.0}}), m_cashier.idToken)
                     .status,
                 200);
        // A balance that has nothing to do with this bill, so any change the reversal made to the
        // credit ledger would show.
        put(inRewardsStore("customers/" + rewardsGuest), {{"name", "Asha"}, {"phone", "9876543210"}, {"balance", 75.0}});
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(205));
        // The reason is a JSON value and not a string, so that a number can be sent to provoke the
        // refusal.
        const auto reverse = [&](const QJsonValue& reason, const std::optional<QString>& token) {
            return call(CloudFunctions::voidLoyaltyRewards, {{"storeId", rewardsStore}, {"billId", id}, {"reason", reason}},
                        token);
        };
        QCOMPARE(reverse("", std::nullopt).errorStatus(), QStringLiteral("UNAUTHENTICATED"));
        // The cashier could save the bill but may not reverse its rewards; the marketer, who may
        // not bill, can.
        QCOMPARE(reverse("", m_cashier.idToken).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(reverse(5, m_marketer.idToken).errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        // Checked before the accepted calls, so that a reversal found later cannot stem from one
        // of the three refusals.
        QVERIFY(!stored(inRewardsStore("loyaltyLedger/reversal_reward_" + id)));
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(reverse("", m_marketer.idToken).status, 200);
        const QVariantMap customer = *stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest));
        // 205 - 5 = 200. Reversing twice would have ended at 195.
        QCOMPARE(customer.value("points").toLongLong(), qint64(200));
        QCOMPARE(customer.value("lifetimeSpend").toDouble(), 0.0);
        QCOMPARE(customer.value("visits").toLongLong(), qint64(0));
        QVERIFY(customer.value("lastTransactionAt").canConvert<Timestamp>());
        // The reversal is an entry of its own, named after the entry it undoes, with the points
        // negated.
        const QVariantMap reversal = *stored(inRewardsStore("loyaltyLedger/reversal_reward_" + id));
        QCOMPARE(reversal.value("points").toLongLong(), qint64(-5));
        QCOMPARE(reversal.value("kind").toString(), QStringLiteral("reversal"));
        QCOMPARE(reversal.value("reason").toString(), QString());
        // The original entry is kept and marked as reversed, so the ledger shows both movements.
        QVERIFY(stored(inRewardsStore("loyaltyLedger/reward_" + id))->value("reversed").toBool());
        // The bill, its offer's use and the credit ledger stay as they were.
        QVERIFY(stored(inRewardsStore("bills/" + id)));
        QCOMPARE(stored(inRewardsStore("coupons/offer_10"))->value("usedCount").toLongLong(), qint64(1));
        QCOMPARE(stored(inRewardsStore("customers/" + rewardsGuest))->value("balance").toDouble(), 75.0);

        // A bill id without a reward entry is refused, unlike the repeated reversal above, which
        // succeeds without doing anything.
        const Reply none = call(CloudFunctions::voidLoyaltyRewards,
                                {{"storeId", rewardsStore}, {"billId", "bill_never"}, {"reason", "x"}}, m_owner.idToken);
        QCOMPARE(none.errorStatus(), QStringLiteral("FAILED_PRECONDITION"));
        QCOMPARE(none.errorMessage(), QStringLiteral("This bill has no loyalty rewards to reverse."));
    }

    // Two tills sending one bill at once: the store of record books it once.
    void twoTillsSavingOneBillBookItOnce()
    {
        const QString id = nextBillId();
        const QJsonObject data{{"storeId", rewardsStore},
                               {"bill", rewardBill(id, {{"couponId", "offer_10"}, {"discount", 60.0}, {"total", 540.0}})},
                               {"creditAmount", 0}};
        // The request is put together by hand, with the arguments under "data", because the call()
        // helper hands back a finished reply and so could not keep two requests open at once.
        const QByteArray body = QJsonDocument(QJsonObject{{"data", data}}).toJson();
        const QUrl address(cloud().origin() + "/functions/asia-south1/saveRewardBill");
        const HttpHeaders headers{{"Content-Type", "application/json"},
                                  {"Authorization", "Bearer " + m_cashier.idToken.toUtf8()}};
        // A client for each till, as two separate machines would have.
        NetworkHttpClient tillA;
        NetworkHttpClient tillB;
        // A QCoro task starts to run when it is created. Both requests are therefore under way
        // before the first one is awaited; awaiting each at once would send them one after the
        // other.
        QCoro::Task<HttpResponse> first = tillA.send("POST", HttpRequest{address, headers, body}, {});
        QCoro::Task<HttpResponse> second = tillB.send("POST", HttpRequest{address, headers, body}, {});
        // Both tills are told of success. Which of them did the booking is left open, as the order
        // of arrival is not fixed.
        QCOMPARE(awaitTask(std::move(first)).status, 200);
        QCOMPARE(awaitTask(std::move(second)).status, 200);
        // One use, one visit and 200 + 5 points: each would be one booking higher if both requests
        // had been applied.
        QCOMPARE(stored(inRewardsStore("coupons/offer_10"))->value("usedCount").toLongLong(), qint64(1));
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("visits").toLongLong(), qint64(1));
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(205));
    }

    // An award moves the customer's expiry by the programme's days; a referred customer's first
    // paid bill reaching the minimum pays the referrer's bonus, once.
    void awardsMoveTheExpiryAndPayTheReferrerOnce()
    {
        // Sets an expiry and a referral bonus, which the programme of resetStore() does not have.
        // A first bill from 500 up pays the referrer 20 points.
        put(inRewardsStore("loyaltySettings/program"), {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0},
                                                        {"expiryDays", qint64(30)}, {"referralPoints", qint64(20)},
                                                        {"referralMinimumSpend", 500.0}});
        // No visits yet and a referrer: the state in which the next paid bill counts as the first.
        put(inRewardsStore("loyaltyCustomers/guest_2"), {{"points", qint64(0)}, {"visits", qint64(0)}, {"referredBy", rewardsGuest}});
        CommitRequest clear;
        // The bonus entry is named after the referred customer, so one left over from another test
        // would count as a bonus already paid. init() does not clear the ledger.
        clear.writes = {WriteOperation::remove(inRewardsStore("loyaltyLedger/referral_guest_2"))};
        awaitTask(cloud().store()->commit(clear));
        const QString first = nextBillId();
        // With a total of 540 the bill lies above the referral minimum of 500.
        const QJsonObject bill = rewardBill(first, {{"customerId", "guest_2"}, {"couponId", "offer_10"}, {"discount", 60.0},
                                                    {"total", 540.0}});
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(saveBill(bill, m_cashier.idToken).status, 200);
        const QVariantMap referred = *stored(inRewardsStore("loyaltyCustomers/guest_2"));
        QCOMPARE(referred.value("points").toLongLong(), qint64(5));
        const Timestamp expiry = referred.value("expiresAt").value<Timestamp>();
        // The exact comparison works because the cloud runs on the fake clock, which does not move
        // on by itself. 30 days are 2,592,000,000,000 microseconds, too many for 32 bits, hence
        // the LL.
        QCOMPARE(expiry.microsecondsSinceEpoch() - m_clock.now().microsecondsSinceEpoch(), 30LL * 86400 * 1000000);
        // The referrer goes from 200 to 220, once for two identical calls.
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(220));
        const QVariantMap bonus = *stored(inRewardsStore("loyaltyLedger/referral_guest_2"));
        // The entry's name holds the referred customer, while its customerId is the referrer who
        // receives the points.
        QCOMPARE(bonus.value("customerId").toString(), rewardsGuest);
        QCOMPARE(bonus.value("referralPoints").toLongLong(), qint64(20));
        QCOMPARE(bonus.value("billId").toString(), first);

        // A second paid bill is not the first: no bonus.
        QCOMPARE(saveBill(rewardBill(nextBillId(), {{"customerId", "guest_2"}, {"couponId", "offer_10"}, {"discount", 60.0},
                                                    {"total", 540.0}}),
                          m_cashier.idToken)
                     .status,
                 200);
        // Another 540 would reach the minimum as well, so it is the visit already on record that
        // holds the bonus back.
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(220));
    }

    void aFirstBillBelowTheMinimumPaysNoBonus()
    {
        // The minimum of 600 lies above the bill of 540. No expiry days are set either, which the
        // last check of this test depends on.
        put(inRewardsStore("loyaltySettings/program"), {{"enabled", true}, {"referralPoints", qint64(20)},
                                                        {"referralMinimumSpend", 600.0}});
        put(inRewardsStore("loyaltyCustomers/guest_2"), {{"points", qint64(0)}, {"visits", qint64(0)}, {"referredBy", rewardsGuest}});
        CommitRequest clear;
        clear.writes = {WriteOperation::remove(inRewardsStore("loyaltyLedger/referral_guest_2"))};
        awaitTask(cloud().store()->commit(clear));
        QCOMPARE(saveBill(rewardBill(nextBillId(), {{"customerId", "guest_2"}, {"couponId", "offer_10"}, {"discount", 60.0},
                                                    {"total", 540.0}}),
                          m_cashier.idToken)
                     .status,
                 200);
        QVERIFY(!stored(inRewardsStore("loyaltyLedger/referral_guest_2")));
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(200));
        // The bill was booked, but without expiry days in the programme the award sets no date.
        QVERIFY(stored(inRewardsStore("loyaltyCustomers/guest_2"))->value("expiresAt").isNull());
    }

    // A branch joins a programme only by an owner of both, before it enrolls anybody; then its
    // customers read the main store's records matched by phone, and only a linked branch's
    // members read them.
    void aBranchLinkNeedsTheOwnerOfBoth_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("request");
        // Decides whether the branch already has a loyalty record of its own when the link is
        // asked for.
        QTest::addColumn<bool>("branchEnrolled");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QJsonObject link{{"storeId", "hotel_branch"}, {"programStoreId", rewardsStore}};
        QTest::newRow("the owner of both") << "owner" << link << false << 200 << QString();
        QTest::newRow("no token") << "" << link << false << 401 << "UNAUTHENTICATED";
        // The marketer has rights in the main store, but a link takes ownership and of both
        // stores.
        QTest::newRow("a member of the main store") << "marketer" << link << false << 403 << "PERMISSION_DENIED";
        QTest::newRow("a branch with enrolled customers") << "owner" << link << true << 400 << "FAILED_PRECONDITION";
        // The caller owns the branch but not the store whose programme is to be joined.
        QTest::newRow("a store of another owner")
            << "owner" << QJsonObject{{"storeId", "hotel_branch"}, {"programStoreId", "hotel_stranger"}} << false << 403
            << "PERMISSION_DENIED";
        QTest::newRow("itself") << "owner" << QJsonObject{{"storeId", "hotel_branch"}, {"programStoreId", "hotel_branch"}}
                                << false << 400 << "INVALID_ARGUMENT";
        QTest::newRow("a number for a store")
            << "owner" << QJsonObject{{"storeId", "hotel_branch"}, {"programStoreId", 7}} << false << 400 << "INVALID_ARGUMENT";
    }

    void aBranchLinkNeedsTheOwnerOfBoth()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, request);
        QFETCH(bool, branchEnrolled);
        QFETCH(int, status);
        QFETCH(QString, error);
        // The branch belongs to the test's owner and the other store to somebody else, so the rows
        // can tell owning one store from owning both.
        put("users/hotel_branch", {{"shopName", "Rewards Branch"}, {"ownerUid", m_owner.uid}, {"status", "active"}});
        put("users/hotel_stranger", {{"shopName", "Elsewhere"}, {"ownerUid", "someone_else"}, {"status", "active"}});
        // Written again for each row, so that the link made by the successful row is not still
        // there when a refused row expects none.
        put("users/hotel_branch/loyaltySettings/program", {{"enabled", true}, {"spendPerPoint", 50.0}});
        CommitRequest reset;
        // Sets up the row's case either way: the record is removed unless the row wants the branch
        // to have an enrolled customer, in which case the write is exchanged for one that creates
        // it.
        reset.writes = {WriteOperation::remove("users/hotel_branch/loyaltyCustomers/b1")};
        if (branchEnrolled)
            reset.writes = {WriteOperation::set("users/hotel_branch/loyaltyCustomers/b1", {{"points", qint64(5)}}, {})};
        awaitTask(cloud().store()->commit(reset));
        const Reply reply = call(CloudFunctions::linkLoyaltyBranch, request, tokenOf(who));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.errorStatus(), error);
        const QVariantMap settings = *stored("users/hotel_branch/loyaltySettings/program");
        // A missing field converts to the empty string, so one comparison covers both the link
        // that was made and the one that was refused.
        QCOMPARE(settings.value("sharedProgramStoreId").toString(), status == 200 ? rewardsStore : QString());
        // The branch's own rate is still 50: linking adds a field to the settings and leaves the
        // others.
        QCOMPARE(settings.value("spendPerPoint").toDouble(), 50.0);
    }

    void sharedDataGoesToLinkedBranchesByPhone()
    {
        put("users/hotel_branch", {{"shopName", "Rewards Branch"}, {"ownerUid", m_owner.uid}, {"status", "active"}});
        // The link is written directly, so this test does not depend on the linking function.
        put("users/hotel_branch/loyaltySettings/program", {{"enabled", true}, {"sharedProgramStoreId", rewardsStore}});
        // This phone number is the one on the main store's loyalty record below, while the ids and
        // names differ. The second customer's number matches nobody there.
        put("users/hotel_branch/customers/b_asha", {{"name", "Asha B"}, {"phone", "9876543210"}, {"balance", 0.0}});
        put("users/hotel_branch/customers/b_new", {{"name", "New"}, {"phone", "9000000000"}, {"balance", 0.0}});
        put(inRewardsStore("loyaltyCustomers/" + rewardsGuest),
            {{"name", "Asha"}, {"phone", "9876543210"}, {"points", qint64(200)}, {"lifetimeSpend", 1500.0},
             {"visits", qint64(3)}, {"expiresAt", QVariant::fromValue(*Timestamp::fromIsoString("2027-01-01T00:00:00.000Z"))}});
        const Reply all = call(CloudFunctions::getSharedLoyaltyData, {{"storeId", "hotel_branch"}}, m_owner.idToken);
        QCOMPARE(all.status, 200);
        const QJsonArray customers = all.result().value("customers").toArray();
        // Of the branch's two customers only the one with a matching phone is returned.
        QCOMPARE(customers.size(), 1);
        const QJsonObject asha = customers.first().toObject();
        // The id is the branch's own while the points are the main store's, so the branch can
        // attach the record to a customer it knows.
        QCOMPARE(asha.value("id").toString(), QString("b_asha"));
        QCOMPARE(asha.value("points").toInteger(), qint64(200));
        QCOMPARE(asha.value("lifetimeSpend").toDouble(), 1500.0);
        // JSON has no type for times, so the expiry travels as ISO text that must parse back into
        // a Timestamp.
        QVERIFY(Timestamp::fromIsoString(asha.value("expiresAt").toString()));
        const Reply one = call(CloudFunctions::getSharedLoyaltyData, {{"storeId", "hotel_branch"}, {"customerId", "b_new"}},
                               m_owner.idToken);
        QCOMPARE(one.status, 200);
        // A customer without a match gives an empty list and status 200, not an error.
        QCOMPARE(one.result().value("customers").toArray().size(), 0);

        // The main store is no branch; a member of the main store is none of the branch's.
        QCOMPARE(call(CloudFunctions::getSharedLoyaltyData, {{"storeId", rewardsStore}}, m_owner.idToken).errorStatus(),
                 QString("FAILED_PRECONDITION"));
        // Rights in the main store do not carry over to the branch, even though the data comes
        // from the main store.
        QCOMPARE(call(CloudFunctions::getSharedLoyaltyData, {{"storeId", "hotel_branch"}}, m_marketer.idToken).errorStatus(),
                 QString("PERMISSION_DENIED"));
        QCOMPARE(call(CloudFunctions::getSharedLoyaltyData, {{"storeId", "hotel_branch"}}, std::nullopt).status, 401);
        // The customer id may be left out, as in the first call, but if it is sent it has to be a
        // text.
        QCOMPARE(call(CloudFunctions::getSharedLoyaltyData, {{"storeId", "hotel_branch"}, {"customerId", 5}}, m_owner.idToken)
                     .errorStatus(),
                 QString("INVALID_ARGUMENT"));
    }
};

// Supplies main(). The include after it brings in the code that moc makes for a Q_OBJECT class
// defined in a .cpp file.
QTEST_MAIN(TestLoyaltyFunctions)
#include "tst_loyalty_functions.moc"
