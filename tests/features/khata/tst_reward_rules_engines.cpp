/*
 * Sends the same list of saves, collections and reversals through the loyalty service of an
 * in-process demo store and of a served cloud store, then compares what each leaves booked. A data
 * row holds the steps and the expected outcome. For each engine, run() writes the programme, guest
 * and offer records, books the steps and reads the result back into an Outcome, which verify()
 * checks against the row. The stores and the till are built once and shared by the whole class, so
 * runs stay apart through numbered ids and by rewriting the shared settings and offer documents.
 */
#include "core/modules/service_set.h"
#include "core/utils/error_text.h"
#include "domain/loyalty/credit_collection_rules.h"
#include "domain/loyalty/reward_bill_rules.h"
#include "features/billing/cart_lines.h"
#include "features/khata/services/loyalty_service.h"
#include "ledger_store.h"
#include "store/document_store_thread.h"
#include "support/member_listing.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

// One step of a case: a bill saved (with its credit part), a collection against a credit bill,
// or a reversal; `repeat` sends the same step again, as after an answer lost on the way.
struct Step
{
    // The cases fill a Step by position, so the order of these fields is part of their meaning:
    // {save, 300, 240, false, 60, 60} is a subtotal of 300, a total of 240, no offer, and 60
    // points worth 60. Credit, collected and repeat come last and are set by name where a case
    // needs them.
    enum Kind { save, collect, reverse } kind = save;
    double subtotal = 0;
    double total = 0;
    bool offer = false;
    qint64 points = 0;
    double pointsValue = 0;
    double credit = 0;
    double collected = 0;
    bool repeat = false;
};

// What a case leaves: the last step's failure and the booked state of its guest.
struct Outcome
{
    // Empty when the last step went through. Each send overwrites it, so a failure in an earlier
    // step shows only through the booked figures below.
    QString failure;
    qint64 points = 0;
    qint64 offerUses = 0;
    double balance = 0;
    bool billStored = false;
};

}  // namespace

// Lets a list of steps travel as a column of the test data table. The macro must stand at global
// scope, so it comes after the unnamed namespace closes.
Q_DECLARE_METATYPE(QList<Step>)

// The loyalty rules give the same outcome wherever they run: in the demo database's
// transaction, and on the local cloud's handlers through the app's own function helper over
// HTTP. Each case runs on both with the same programme (a point per 100 spent, a rupee a point,
// at least 10 points, at most 20 percent), an offer of 10 percent from 500 and a guest enrolled
// with 200 points.
class TestRewardRulesEngines : public QObject
{
    Q_OBJECT

    // An engine: the context whose loyalty service books, and the store it books into.
    struct Engine
    {
        // A function rather than a stored reference, so the context is looked up when a run needs
        // it.
        std::function<AppContext&()> context;
        QString base;
        std::function<void(const QString&, const QVariantMap&)> put;
        // An absent document has to come back as an empty optional, because billStored is read
        // from has_value() alone.
        std::function<std::optional<QVariantMap>(const QString&)> get;
    };

    // Stands still at one moment, so bills and the offer get the same creation time in every run
    // that uses it.
    FakeClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(12, 0)))};
    std::unique_ptr<LedgerStore> m_demo;
    std::unique_ptr<ServedStoreFixture> m_served;
    std::unique_ptr<ServedTill> m_till;
    // Counts runs, not data rows: the first row takes number 1 on the demo and number 2 on the
    // cloud.
    int m_cases = 0;

    // The functions capture this and reach through m_demo on each call, so an Engine can be copied
    // freely but works only between initTestCase() and cleanupTestCase(). The explicit AppContext&
    // return type matters, since a lambda would otherwise deduce a plain value and drop the
    // reference.
    Engine demoEngine()
    {
        auto database = [this] { return m_demo->context->database().database(); };
        return {[this]() -> AppContext& { return *m_demo->context; }, QStringLiteral("users/demo_restaurant"),
                [database](const QString& path, const QVariantMap& data) { awaitTask(database().doc(path).set(data)); },
                [database](const QString& path) { return awaitTask(database().doc(path).get()).data(); }};
    }

    // Writes go through the fixture and reads come straight from the served store, so the check
    // sees what was booked there and not what the till believes. Only the loyalty calls under test
    // take the till's own route.
    Engine cloudEngine()
    {
        return {[this]() -> AppContext& { return *m_till->context; }, QStringLiteral("users/ownerR"),
                [this](const QString& path, const QVariantMap& data) { m_served->put({{path, data}}); },
                [this](const QString& path) -> std::optional<QVariantMap> {
                    const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path));
                    return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
                }};
    }

    // Builds the bill as a till would send it, with the totals taken from the step and not worked
    // out here. That lets a case send figures that disagree with the rules by a paisa or two and
    // see whether they are refused.
    static BillModel billOf(const Step& step, const QString& id, const QString& guest, Timestamp at)
    {
        BillModel bill;
        bill.id = id;
        bill.billNumber = 4100;
        // One line carries the whole subtotal, so the items and the subtotal agree and only the
        // figures under test can cause a refusal.
        bill.items = {cartLine("p1", step.subtotal, 1)};
        bill.subtotal = step.subtotal;
        bill.total = step.total;
        bill.customerId = guest;
        bill.customerName = QStringLiteral("Asha");
        bill.createdAt = at;
        // Any credit part makes this a credit bill; the amount itself is not in the bill but goes
        // to saveBill() as its second argument.
        if (step.credit > 0)
            bill.paymentMethod = PaymentMethod::udhar;
        if (step.offer) {
            // Must match the id and code of the offer document that run() writes. At a subtotal of
            // 500 the discount is 50, which gives the total of 450 used by the case.
            bill.couponId = QStringLiteral("offer_10");
            bill.couponCode = QStringLiteral("TEN");
            bill.discount = step.subtotal * 0.1;
        }
        bill.loyaltyPoints = step.points;
        bill.loyaltyDiscount = step.pointsValue;
        return bill;
    }

    // Turns a thrown error into its text so that refusals can be compared as plain data; a task
    // that finishes gives an empty string. The task is taken by value and moved on, as awaiting
    // consumes it.
    static QString failureOf(QCoro::Task<> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (...) {
            return errorText(std::current_exception());
        }
        return {};
    }

    // Plays the steps in order on one engine for one new guest and one bill. All saves,
    // collections and reversals in a run concern that same bill id, which is how a later step
    // finds the bill an earlier one stored.
    Outcome run(const Engine& engine, const QList<Step>& steps)
    {
        // Ids of their own per case and engine, so no case reads another's bills.
        const QString guest = QStringLiteral("guest_%1").arg(++m_cases);
        const QString billId = QStringLiteral("bill_%1").arg(m_cases);
        engine.put(engine.base + "/loyaltySettings/program",
                   {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0},
                    {"minimumRedeemPoints", qint64(10)}, {"maximumRedeemPercent", 20.0}});
        // The customer record holds the credit balance and the loyalty record below holds the
        // points, both under the same guest id. The run number also makes the phone unique while
        // keeping ten digits: run 1 gives 98765 followed by 10001.
        engine.put(engine.base + "/customers/" + guest, {{"name", "Asha"}, {"phone", QStringLiteral("98765%1").arg(10000 + m_cases)}, {"balance", 0.0}});
        engine.put(engine.base + "/loyaltyCustomers/" + guest,
                   {{"customerId", guest}, {"name", "Asha"}, {"points", qint64(200)}, {"lifetimeSpend", 0.0}, {"visits", qint64(0)}});
        // This id is shared by all runs, so writing it again sets usedCount back to 0 and the
        // expected count of uses does not depend on which cases ran before.
        engine.put(engine.base + "/coupons/offer_10",
                   {{"code", "TEN"}, {"type", "percentage"}, {"value", 10.0}, {"minOrderAmount", 500.0},
                    {"usedCount", qint64(0)}, {"isActive", true}, {"createdAt", QVariant::fromValue(m_clock.now())}});

        const LoyaltyService& loyalty = engine.context().services().get<const LoyaltyService>();
        Outcome outcome;
        int collections = 0;
        for (const Step& step : steps) {
            const BillModel bill = billOf(step, billId, guest, m_clock.now());
            // Built outside the send loop, so a repeated send carries the same collection id,
            // while a separate step gets a new one. Two steps of 300 therefore count as two
            // payments that settle 600. The counter moves on for every step, so a collection that
            // follows a save ends in 2.
            CreditCollection collection{billId, QStringLiteral("collect_%1_%2").arg(m_cases).arg(++collections), guest,
                                        std::nullopt, QStringLiteral("cash"), step.collected};
            for (int send = 0; send < (step.repeat ? 2 : 1); ++send) {
                switch (step.kind) {
                case Step::save:
                    outcome.failure = failureOf(loyalty.saveBill(bill, step.credit));
                    break;
                case Step::collect:
                    outcome.failure = failureOf(loyalty.collectCredit(collection));
                    break;
                case Step::reverse:
                    outcome.failure = failureOf(loyalty.voidRewards(billId, QStringLiteral("Guest returned the meal")));
                    break;
                }
            }
        }
        // The guest, offer and customer records were written at the start of this run, so they are
        // dereferenced directly. The bill may be absent after a refused save and is only tested
        // for presence.
        outcome.points = engine.get(engine.base + "/loyaltyCustomers/" + guest)->value("points").toLongLong();
        outcome.offerUses = engine.get(engine.base + "/coupons/offer_10")->value("usedCount").toLongLong();
        outcome.balance = engine.get(engine.base + "/customers/" + guest)->value("balance").toDouble();
        outcome.billStored = engine.get(engine.base + "/bills/" + billId).has_value();
        return outcome;
    }

    // A failed QCOMPARE returns from this helper alone, so the calling test has to ask whether it
    // failed.
    void verify(const Outcome& outcome)
    {
        QFETCH(QString, failure);
        QFETCH(qint64, points);
        QFETCH(qint64, offerUses);
        QFETCH(double, balance);
        QFETCH(bool, billStored);
        QCOMPARE(outcome.failure, failure);
        QCOMPARE(outcome.points, points);
        QCOMPARE(outcome.offerUses, offerUses);
        QCOMPARE(outcome.balance, balance);
        QCOMPARE(outcome.billStored, billStored);
    }

private slots:
    void initTestCase()
    {
        // The order counts: the demo store is started before its demo session, and the fixture
        // must exist before the till that is built on it. The shop record is in place before the
        // till is made for its owner.
        m_demo = std::make_unique<LedgerStore>();
        m_demo->start();
        m_demo->startDemo();
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_served->put({{"users/ownerR", {{"shopName", "Rewards Kitchen"}, {"status", "active"}, {"ownerUid", "ownerR"}}}});
        m_till = std::make_unique<ServedTill>(*m_served, m_clock, "ownerR", "owner@rewards.test", "ownerR");
    }
    void cleanupTestCase()
    {
        // Torn down in reverse, because the till holds on to the fixture it was built from.
        m_till.reset();
        m_served.reset();
        m_demo.reset();
    }

    void bothEnginesBookAlike_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<qint64>("offerUses");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("billStored");

        // The pair straddles the minimum of 500: one paisa below is refused and books nothing,
        // while exactly 500 is accepted and its total of 450 earns 4 points, 200 to 204.
        const Step offerBelow{Step::save, 499.99, 449.99, true};
        const Step offerAt{Step::save, 500, 450, true};
        // 60 points are worth 60: a bill's value within a paisa of it holds, two paise off do not.
        const Step pointsNear{Step::save, 300, 239.995, false, 60, 60.005};
        // The total moves with the value, 300 - 59.98 = 240.02, so the bill still adds up and only
        // the worth of the points is off.
        const Step pointsOff{Step::save, 300, 240.02, false, 60, 59.98};
        Step credit{Step::save, 600, 600};
        credit.credit = 600;
        Step collectAll{Step::collect};
        collectAll.collected = 600;
        Step collectHalf{Step::collect};
        collectHalf.collected = 300;
        Step collectOver{Step::collect};
        // One paisa more than is owed. The sale before it stands, so the bill stays stored and the
        // balance stays at 600.
        collectOver.collected = 600.01;
        Step pointsSale{Step::save, 300, 240, false, 60, 60};
        Step pointsSaleTwice = pointsSale;
        pointsSaleTwice.repeat = true;

        QTest::newRow("offer below its minimum at 499.99") << QList<Step>{offerBelow} << RewardBillRules::offerNotUsable
                                                           << qint64(200) << qint64(0) << 0.0 << false;
        QTest::newRow("offer at its minimum of 500") << QList<Step>{offerAt} << QString() << qint64(204) << qint64(1) << 0.0 << true;
        // 60 points are spent and the total of 239.995 earns 2 for its full hundreds: 200 - 60 + 2
        // = 142. The 60 rupees are also exactly the 20 percent cap on a subtotal of 300.
        QTest::newRow("points worth 60.005") << QList<Step>{pointsNear} << QString() << qint64(142) << qint64(0) << 0.0 << true;
        QTest::newRow("points worth 59.98") << QList<Step>{pointsOff} << RewardBillRules::overLimit << qint64(200) << qint64(0)
                                            << 0.0 << false;
        QTest::newRow("credit earns nothing at the sale") << QList<Step>{credit} << QString() << qint64(200) << qint64(0) << 600.0
                                                          << true;
        QTest::newRow("credit earns with the last rupee") << QList<Step>{credit, collectHalf, collectHalf} << QString() << qint64(206)
                                                          << qint64(0) << 0.0 << true;
        QTest::newRow("credit collected at once earns") << QList<Step>{credit, collectAll} << QString() << qint64(206) << qint64(0)
                                                        << 0.0 << true;
        QTest::newRow("collection of 600.01 against 600") << QList<Step>{credit, collectOver} << CreditCollectionRules::overRemaining
                                                          << qint64(200) << qint64(0) << 600.0 << true;
        // Booking the sale twice would leave 200 - 120 + 4 = 84 points, so 142 shows that the
        // second send changed nothing and still reported success.
        QTest::newRow("a repeated save books once") << QList<Step>{pointsSaleTwice} << QString() << qint64(142) << qint64(0) << 0.0
                                                    << true;
    }

    void bothEnginesBookAlike()
    {
        QFETCH(QList<Step>, steps);
        for (const Engine& engine : {demoEngine(), cloudEngine()}) {
            verify(run(engine, steps));
            // Stops at the first engine that fails and names it, as the row's title is the same
            // for both.
            if (QTest::currentTestFailed()) {
                qWarning().noquote() << "on" << engine.base;
                return;
            }
        }
    }

    // A reversal takes back the points of a sale, once however often it is sent, and leaves the
    // credit ledger alone; on the server only, a demo refuses it.
    void aReversalRunsOnTheServerOnly()
    {
        Step pointsSale{Step::save, 300, 240, false, 60, 60};
        Step reverseTwice{Step::reverse};
        reverseTwice.repeat = true;
        // The sale leaves 142 points; the reversal returns the 60 spent and removes the 2 earned,
        // back to 200. The failure compared is that of the second send, so the repeat must succeed
        // as well.
        const Outcome cloud = run(cloudEngine(), {pointsSale, reverseTwice});
        QCOMPARE(cloud.failure, QString());
        QCOMPARE(cloud.points, qint64(200));
        QCOMPARE(cloud.balance, 0.0);
        QVERIFY(cloud.billStored);

        const Outcome demo = run(demoEngine(), {pointsSale, reverseTwice});
        QCOMPARE(demo.failure, QStringLiteral("Cloud action \"voidLoyaltyRewards\" is unavailable in the local demo. No external request was sent."));
        // The refused reversal leaves the sale's own booking in place.
        QCOMPARE(demo.points, qint64(142));
    }
};

QTEST_GUILESS_MAIN(TestRewardRulesEngines)
#include "tst_reward_rules_engines.moc"
