#include "core/data/db/field_transform.h"
#include "domain/functions/function_contract.h"
#include "store/document_store_thread.h"
#include "support/cloud_call_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QJsonArray>
#include <QTest>

namespace {
using Reply = CloudCallClient::Reply;
using User = CloudCallClient::SignedIn;

const QString rewardsStore = QStringLiteral("hotel_rewards");
const QString rewardsGuest = QStringLiteral("guest_1");

QString inRewardsStore(const QString& path)
{
    return QStringLiteral("users/%1/%2").arg(rewardsStore, path);
}

// A bill of one line at 200 × 3 in the transfer form the till sends.
QJsonObject rewardBill(const QString& id, const QJsonObject& extra)
{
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
    std::unique_ptr<LocalCloudFixture> m_fixture;
    std::unique_ptr<CloudCallClient> m_caller;
    User m_owner;
    User m_cashier;     // "/billing" and "/khata" in full
    User m_waiter;      // "/tables" only
    int m_bills = 0;

    LocalCloud& cloud() { return m_fixture->cloud; }

    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(cloud().store()->commit(request));
    }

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
        put(inRewardsStore("loyaltySettings/program"), {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0},
                                                {"minimumRedeemPoints", qint64(10)}, {"maximumRedeemPercent", 20.0}});
        put(inRewardsStore("loyaltyCustomers/" + rewardsGuest), {{"points", qint64(200)}, {"lifetimeSpend", 0.0}, {"visits", qint64(0)}});
        put(inRewardsStore("customers/" + rewardsGuest), {{"name", "Asha"}, {"phone", "9876543210"}, {"balance", 0.0}});
        put(inRewardsStore("coupons/offer_10"), {{"code", "TEN"}, {"type", "percentage"}, {"value", 10.0},
                                        {"minOrderAmount", 500.0}, {"usedCount", qint64(0)}, {"isActive", true}});
    }

    QString nextBillId() { return QStringLiteral("bill_%1").arg(++m_bills); }

    Reply call(const CallableFunction& function, const QJsonObject& data, const std::optional<QString>& token)
    {
        return m_caller->call(function.name, data, token);
    }

    Reply saveBill(const QJsonObject& bill, const std::optional<QString>& token, double credit = 0)
    {
        return call(CloudFunctions::saveRewardBill, {{"storeId", rewardsStore}, {"bill", bill}, {"creditAmount", credit}}, token);
    }

    std::optional<QString> tokenOf(const QString& who)
    {
        if (who == "owner")
            return m_owner.idToken;
        if (who == "cashier")
            return m_cashier.idToken;
        if (who == "waiter")
            return m_waiter.idToken;
        if (who == "forged")
            return m_cashier.idToken + "x";
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        cloud().start();
        m_caller = std::make_unique<CloudCallClient>(cloud());
        m_owner = m_caller->signUp("owner@rewards.example");
        put("users/" + rewardsStore, {{"shopName", "Rewards Kitchen"}, {"ownerUid", m_owner.uid}, {"status", "active"}});
        const QStringList all{"view", "create", "update", "delete"};
        m_cashier = member("cashier@rewards.example", {{"/billing", all}, {"/khata", all}});
        m_waiter = member("waiter@rewards.example", {{"/tables", QStringList{"view", "update"}}});
    }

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
        const QJsonObject offer{{"couponId", "offer_10"}, {"couponCode", "TEN"}, {"discount", 60.0}};
        QTest::newRow("no token") << "" << offer << none << 401 << "UNAUTHENTICATED" << QString();
        QTest::newRow("forged token") << "forged" << offer << none << 401 << "UNAUTHENTICATED" << QString();
        QTest::newRow("no billing right") << "waiter" << offer << none << 403 << "PERMISSION_DENIED"
                                          << "You do not have permission to create POS Billing.";
        QTest::newRow("another store's owner")
            << "owner" << offer << QJsonObject{{"storeId", "hotel_other"}} << 403 << "PERMISSION_DENIED" << QString();
        QTest::newRow("offer gone") << "cashier" << QJsonObject{{"couponId", "offer_gone"}} << none << 400
                                    << "FAILED_PRECONDITION" << "Offer no longer exists.";
        QTest::newRow("offer below its minimum")
            << "cashier"
            << QJsonObject{{"couponId", "offer_10"},
                           {"items", QJsonArray{QJsonObject{{"productId", "p1"}, {"name", "Thali"}, {"price", 499.99},
                                                            {"quantity", 1}}}}}
            << none << 400 << "FAILED_PRECONDITION" << "Offer is expired or its minimum spend is not reached.";
        QTest::newRow("points valued wrong")
            << "cashier" << QJsonObject{{"loyaltyPoints", 60}, {"loyaltyDiscount", 59.98}} << none << 400
            << "FAILED_PRECONDITION" << "Points exceed the redemption limit.";
        QTest::newRow("more points than held")
            << "cashier" << QJsonObject{{"loyaltyPoints", 201}, {"loyaltyDiscount", 201.0}} << none << 400
            << "FAILED_PRECONDITION" << "This bill is not eligible for points redemption.";
        QTest::newRow("no bill") << "cashier" << offer << QJsonObject{{"bill", "bill"}} << 400 << "INVALID_ARGUMENT" << QString();
        QTest::newRow("a bill id that is a path")
            << "cashier" << QJsonObject{{"id", "a/b"}, {"couponId", "offer_10"}} << none << 400 << "INVALID_ARGUMENT" << QString();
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

        const QString id = nextBillId();
        QJsonObject data{{"storeId", rewardsStore}, {"bill", rewardBill(id, change)}, {"creditAmount", 0}};
        for (auto field = request.begin(); field != request.end(); ++field)
            data.insert(field.key(), field.value());
        const Reply reply = call(CloudFunctions::saveRewardBill, data, tokenOf(who));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.errorStatus(), error);
        if (!message.isEmpty())
            QCOMPARE(reply.errorMessage(), message);
        QVERIFY(!stored(inRewardsStore("bills/" + id)));
        QCOMPARE(stored(inRewardsStore("coupons/offer_10"))->value("usedCount").toLongLong(), qint64(0));
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(200));
    }

    void aRewardBillLandsOnceForWhoeverMayBill_data()
    {
        QTest::addColumn<QString>("who");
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
        const QJsonObject bill = rewardBill(id, {{"couponId", "offer_10"}, {"couponCode", "TEN"}, {"discount", 120.0},
                                             {"loyaltyPoints", 60}, {"loyaltyDiscount", 60.005}, {"total", 480.0}});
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
        QCOMPARE(saved->value("createdAt").value<Timestamp>(), *Timestamp::fromIsoString("2026-03-01T12:00:00.000"));
        // Once: one use of the offer, 60 points spent and 4 earned on ₹480, one visit.
        QCOMPARE(stored(inRewardsStore("coupons/offer_10"))->value("usedCount").toLongLong(), qint64(1));
        const QVariantMap customer = *stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest));
        QCOMPARE(customer.value("points").toLongLong(), qint64(200 - 60 + 4));
        QCOMPARE(customer.value("lifetimeSpend").toDouble(), 480.0);
        QCOMPARE(customer.value("visits").toLongLong(), qint64(1));
        QVERIFY(customer.value("lastVisitAt").canConvert<Timestamp>());
        const QVariantMap entry = *stored(inRewardsStore("loyaltyLedger/reward_" + id));
        QCOMPARE(entry.value("points").toLongLong(), qint64(-56));
        QCOMPARE(entry.value("earned").toLongLong(), qint64(4));
        QCOMPARE(entry.value("kind").toString(), QStringLiteral("bill"));
    }

    void aCreditBillAndItsCollectionLandOnce()
    {
        const QString id = nextBillId();
        const QJsonObject bill = rewardBill(id, {{"couponId", "offer_10"}, {"discount", 60.0}, {"total", 540.0},
                                             {"paymentMethod", "udhar"}, {"receivedAmount", QJsonValue()}});
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(saveBill(bill, m_cashier.idToken, 540).status, 200);
        QCOMPARE(stored(inRewardsStore("customers/" + rewardsGuest))->value("balance").toDouble(), 540.0);
        QCOMPARE(stored(inRewardsStore("transactions/credit_" + id))->value("amount").toDouble(), 540.0);
        // A credit bill earns nothing until it is paid.
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(200));

        const auto collect = [&](const QString& collectionId, double amount, const std::optional<QString>& token) {
            return call(CloudFunctions::collectLoyaltyCredit,
                        {{"storeId", rewardsStore}, {"customerId", rewardsGuest}, {"billId", id}, {"collectionId", collectionId},
                         {"amount", amount}, {"paymentMode", "cash"}, {"note", QJsonValue()}},
                        token);
        };
        QCOMPARE(collect("pay_1", 40, m_waiter.idToken).errorStatus(), QStringLiteral("PERMISSION_DENIED"));
        QCOMPARE(collect("pay_1", 40, std::nullopt).errorStatus(), QStringLiteral("UNAUTHENTICATED"));
        const Reply over = collect("pay_1", 540.01, m_cashier.idToken);
        QCOMPARE(over.errorStatus(), QStringLiteral("INVALID_ARGUMENT"));
        QCOMPARE(over.errorMessage(), QStringLiteral("Collection exceeds the remaining bill balance."));
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(collect("pay_1", 40, m_cashier.idToken).status, 200);
        QCOMPARE(stored(inRewardsStore("customers/" + rewardsGuest))->value("balance").toDouble(), 500.0);
        QCOMPARE(stored(inRewardsStore("bills/" + id))->value("loyaltyCreditCollected").toDouble(), 40.0);
        QVERIFY(!stored(inRewardsStore("loyaltyLedger/collection_" + id)));
        // The last rupee earns the bill's 5 points, once.
        for (int attempt = 0; attempt < 2; ++attempt)
            QCOMPARE(collect("pay_2", 500, m_owner.idToken).status, 200);
        QCOMPARE(stored(inRewardsStore("customers/" + rewardsGuest))->value("balance").toDouble(), 0.0);
        QCOMPARE(stored(inRewardsStore("transactions/pay_2"))->value("type").toString(), QStringLiteral("payment"));
        QCOMPARE(stored(inRewardsStore("loyaltyCustomers/" + rewardsGuest))->value("points").toLongLong(), qint64(205));
        QCOMPARE(stored(inRewardsStore("loyaltyLedger/collection_" + id))->value("earned").toLongLong(), qint64(5));
    }
};

QTEST_MAIN(TestLoyaltyFunctions)
#include "tst_loyalty_functions.moc"
