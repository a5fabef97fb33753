#include "features/billing/cart_lines.h"
#include "features/billing/providers/cart_provider.h"
#include "features/khata/ledger_store.h"
#include "shared/widgets/loyalty_checkout_model.h"
#include "core/modules/service_set.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Programme settings with defaults that suit most tests: at least 50 points, one point worth 1,
// and at most 20 percent of the bill. A test names only the fields it changes, so changing a
// default moves the expected numbers in many of them.
struct Rules
{
    bool enabled = true;
    qint64 minimum = 50;
    double pointValue = 1;
    double maximumPercent = 20;
    bool stacking = false;
    std::optional<QString> sharedStore = std::nullopt;
};

// Turns the rules into the stored form. The single tier, Gold, starts at a lifetime spend of 5000;
// the tests expect "Member" for customers below it.
QVariantMap settingsMap(const Rules& rules)
{
    QVariantMap map{{"enabled", rules.enabled},
                    {"pointValue", rules.pointValue},
                    {"minimumRedeemPoints", rules.minimum},
                    {"maximumRedeemPercent", rules.maximumPercent},
                    {"allowStacking", rules.stacking},
                    {"tiers", QVariantList{QVariantMap{{"name", "Gold"}, {"minimumSpend", 5000.0}, {"multiplier", 1.5}}}}};
    // The key is left out altogether when no store is set, so its presence is what marks a shared
    // programme.
    if (rules.sharedStore)
        map.insert("sharedProgramStoreId", *rules.sharedStore);
    return map;
}

// The customerId field stays "guest" whichever id enrol() files the record under; "other" and
// "tablet" are told apart by the document path.
QVariantMap guestRecord(qint64 points, double lifetimeSpend = 0)
{
    return {{"customerId", "guest"}, {"points", points}, {"lifetimeSpend", lifetimeSpend}, {"visits", qint64(1)}};
}

}  // namespace

// The points panel's logic without QML, on a demo database of its own: what it shows for the
// cart's customer, the checks of "Use points", redemption through the cart or the host, and
// how it follows the cart and the records.
class TestLoyaltyCheckoutModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;
    // Declared after the store and so destroyed before it, as the model is built on the services
    // of the store's context.
    std::unique_ptr<LoyaltyCheckoutModel> m_model;
    // The name and arguments of each cloud call, in order. Its length also sets the points that
    // sharedData() hands out.
    QList<QPair<QString, QVariantMap>> m_calls;

    // Valid only while m_store is set, that is from init() to cleanup().
    AppContext& context() { return *m_store->context; }
    CartNotifier& cart() { return context().services().get<CartNotifier>(); }

    // Waits for the write to finish, so a record is in the database before the test goes on.
    void putDemo(const QString& path, const QVariantMap& data)
    {
        awaitTask(context().database().database().doc("users/demo_restaurant/" + path).set(data));
    }
    void setRules(const Rules& rules) { putDemo("loyaltySettings/program", settingsMap(rules)); }
    // Writes the whole record again on each call: enrolling "guest" a second time with 260 points
    // replaces the earlier 200.
    void enrol(const QString& customerId, qint64 points, double lifetimeSpend = 0)
    {
        putDemo("loyaltyCustomers/" + customerId, guestRecord(points, lifetimeSpend));
    }
    // A cart of one line worth `subtotal`, for the customer, with an offer when `offer` > 0.
    void fillCart(double subtotal, const QString& customerId = "guest", double offer = 0)
    {
        cart().addCartItem(cartLine("A", subtotal, 1));
        cart().setCustomer(customerId, "Guest");
        if (offer > 0)
            cart().applyCoupon("SAVE", "coupon1", offer);
    }
    // The server's shared data: the asked customer with 10 more points at each load (80 at the
    // first), twice over for the id "twin".
    CloudFunctionHelper::Transport sharedData()
    {
        // The body has no co_await, so the arguments taken by reference are not used after a
        // suspension.
        return [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            // Appended before the points are worked out, so the first call counts itself: 70 + 10
            // * 1 = 80, then 90 for the second.
            m_calls.append({name, data});
            QVariantList customers;
            const qint64 copies = data.value("customerId") == "twin" ? 2 : 1;
            for (qint64 i = 0; i < copies; ++i)
                customers.append(QVariantMap{{"id", data.value("customerId")}, {"points", qint64(70 + 10 * m_calls.size())}});
            co_return QVariantMap{{"success", true}, {"customers", customers}};
        };
    }
    // Runs the event loop until the status matches or the time limit of QTRY_COMPARE is reached.
    // Tests call it before using points, since the checks need the rules and the customer's
    // balance.
    void settle(ScreenModel::Status expected)
    {
        QTRY_COMPARE(m_model->status(), expected);
    }
    // The hint to choose a customer, with nothing to redeem.
    void expectNoCustomer()
    {
        QCOMPARE(m_model->status(), ScreenModel::Status::Empty);
        QCOMPARE(m_model->statusText(), LoyaltyCheckoutModel::selectCustomer);
    }

private slots:
    void init()
    {
        // The test object is shared by all tests, and leftover calls would raise the points of the
        // next test's first load.
        m_calls.clear();
        m_store = std::make_unique<LedgerStore>();
        // The transport is set before start(), so the store starts with it in place.
        m_store->functions = sharedData();
        m_store->start();
        context().database().beginDemo();
        context().providers().advanceDemoGeneration();
        // Made last, when the store has started and the demo is on, so the model does not see a
        // change of mode while it is being set up.
        m_model = std::make_unique<LoyaltyCheckoutModel>(context().services());
    }
    void cleanup()
    {
        // The model goes first, as it works on the services of the store's context.
        m_model.reset();
        m_store.reset();
    }

    void withoutACustomerItAsksForOne()
    {
        setRules({});
        expectNoCustomer();
        QCOMPARE(m_model->statusText(), QString("Select a customer to earn or use loyalty points."));
        cart().addCartItem(cartLine("A", 100, 1));
        expectNoCustomer();
    }

    // A store without a settings document must behave like one whose programme is switched off,
    // not like one with an error.
    void programmeOffShowsNothing_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("switched off") << true;
        QTest::newRow("no settings stored") << false;
    }

    void programmeOffShowsNothing()
    {
        QFETCH(bool, stored);
        if (stored)
            setRules({.enabled = false});
        // An enrolled customer and a filled cart are in place, so the empty panel can only come
        // from the settings.
        enrol("guest", 200);
        fillCart(500);
        QTRY_VERIFY(!m_model->offered());
        QCOMPARE(m_model->status(), ScreenModel::Status::Empty);
        QCOMPARE(m_model->statusText(), QString());
        QCOMPARE(m_model->standingText(), QString());
        QVERIFY(!m_model->showsPointsField());
        QCOMPARE(m_model->footnote(), QString());
    }

    // Unlike a programme that is off, this leaves offered() true: the panel stays and explains
    // itself, but there is no balance to redeem.
    void customerWithoutRecordIsNotEnrolled()
    {
        setRules({});
        fillCart(500, "stranger");
        QTRY_COMPARE(m_model->statusText(), QString("Customer is not enrolled in loyalty."));
        QCOMPARE(m_model->status(), ScreenModel::Status::Empty);
        QVERIFY(m_model->offered());
        QVERIFY(!m_model->showsPointsField());
    }

    void unreadableSettingsAreShownAsTheError()
    {
        // The tier has a name but no minimumSpend, and the error must name that missing field.
        putDemo("loyaltySettings/program", {{"enabled", true}, {"tiers", QVariantList{QVariantMap{{"name", "Gold"}}}}});
        fillCart(500);
        settle(ScreenModel::Status::Failed);
        // Marks an error in the settings. When only the customer's points fail to load, as in the
        // shared programme tests, this is false.
        QVERIFY(m_model->rewardsUnavailable());
        QCOMPARE(m_model->errorText(), m_model->statusText());
        QVERIFY2(m_model->statusText().startsWith("Rewards unavailable: "), qPrintable(m_model->statusText()));
        QVERIFY(m_model->statusText().contains("minimumSpend"));
    }

    void enrolledCustomerShowsStandingAndDemoNote()
    {
        setRules({});
        // A lifetime spend of 6000 is above the 5000 of Gold, which gives the tier in the standing
        // text.
        enrol("guest", 200, 6000);
        fillCart(500);
        settle(ScreenModel::Status::Ready);
        QCOMPARE(m_model->standingText(), QString("200 points | Gold"));
        QVERIFY(m_model->showsPointsField());
        QVERIFY(!m_model->showsApplied());
        QCOMPARE(m_model->creditNoteText(), QString());
        QCOMPARE(m_model->footnote(), QString("Demo rewards are calculated locally; no payment is processed."));
    }

    // Each row holds the rules, the balance, the bill and the typed text, then the expected
    // refusal or the discount. Refusals keep 0 as their value, because the cart must stay without
    // points.
    void usePointsChecksTheRules_data()
    {
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<double>("pointValue");
        QTest::addColumn<double>("maximumPercent");
        QTest::addColumn<bool>("stacking");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("offer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("value");   // applied when there is no error

        // One message covers text that is not a whole number as well as a number outside the range
        // from the minimum to the balance.
        const QString short40 = "Minimum 50; available 40.";
        const QString short200 = "Minimum 50; available 200.";
        const QString limit = "Points exceed this bill's redemption limit.";
        QTest::newRow("below the minimum") << qint64(50) << 1.0 << 20.0 << false << qint64(40) << 500.0 << 0.0 << "45" << short40 << 0.0;
        QTest::newRow("more than available") << qint64(50) << 1.0 << 20.0 << false << qint64(40) << 500.0 << 0.0 << "41" << short40 << 0.0;
        QTest::newRow("not a whole number") << qint64(50) << 1.0 << 20.0 << false << qint64(200) << 500.0 << 0.0 << "60.5" << short200 << 0.0;
        QTest::newRow("empty") << qint64(50) << 1.0 << 20.0 << false << qint64(200) << 500.0 << 0.0 << "" << short200 << 0.0;
        // 60 points would pass every other check (20 percent of 500 is 100), so the offer alone
        // causes the refusal.
        QTest::newRow("offer without stacking") << qint64(50) << 1.0 << 20.0 << false << qint64(200) << 500.0 << 10.0 << "60"
                                                << "Remove the offer before using points." << 0.0;
        // 20 percent of 500 is 100, and 100 points at 1 each reach it exactly, so the limit itself
        // is allowed. The spaces around the number must be ignored.
        QTest::newRow("at the percent limit") << qint64(50) << 1.0 << 20.0 << false << qint64(200) << 500.0 << 0.0 << " 100 " << QString() << 100.0;
        QTest::newRow("over the percent limit") << qint64(50) << 1.0 << 20.0 << false << qint64(200) << 500.0 << 0.0 << "101" << limit << 0.0;
        // The offer of 90 leaves 10 of the 100 bill. 50 points at 0.2 are worth exactly 10 and
        // pass; the 55 points of the next row are worth 11 and do not, although the percent limit
        // is 100.
        QTest::newRow("stacked, within what is left") << qint64(50) << 0.2 << 100.0 << true << qint64(200) << 100.0 << 90.0 << "50" << QString() << 10.0;
        QTest::newRow("stacked, over what is left") << qint64(50) << 0.2 << 100.0 << true << qint64(200) << 100.0 << 90.0 << "55" << limit << 0.0;
    }

    void usePointsChecksTheRules()
    {
        QFETCH(qint64, minimum);
        QFETCH(double, pointValue);
        QFETCH(double, maximumPercent);
        QFETCH(bool, stacking);
        QFETCH(qint64, available);
        QFETCH(double, subtotal);
        QFETCH(double, offer);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(double, value);
        setRules({.minimum = minimum, .pointValue = pointValue, .maximumPercent = maximumPercent, .stacking = stacking});
        enrol("guest", available);
        fillCart(subtotal, "guest", offer);
        settle(ScreenModel::Status::Ready);

        m_model->setPointsText(typed);
        m_model->usePoints();
        QCOMPARE(m_model->pointsError(), error);
        if (error.isEmpty()) {
            QCOMPARE(cart().value().loyaltyPoints, typed.trimmed().toLongLong());
            QCOMPARE(cart().value().loyaltyDiscount, value);
            // Points are added beside a stacked offer and must not push it out.
            QCOMPARE(cart().value().couponDiscount, offer);
        } else {
            QCOMPARE(cart().value().loyaltyPoints, qint64(0));
            QCOMPARE(cart().value().loyaltyDiscount, 0.0);
        }
    }

    void applyThenRemoveThroughTheCart()
    {
        setRules({});
        enrol("guest", 200);
        fillCart(500);
        settle(ScreenModel::Status::Ready);
        // 45 is below the minimum of 50, which leaves an error standing for the next attempt to
        // clear.
        m_model->setPointsText("45");
        m_model->usePoints();
        QVERIFY(!m_model->pointsError().isEmpty());
        m_model->setPointsText("80");
        m_model->usePoints();
        QCOMPARE(m_model->pointsError(), QString());   // a pass clears the earlier refusal
        QCOMPARE(cart().value().loyaltyPoints, qint64(80));
        // 500 less 80 points at 1 each.
        QCOMPARE(cart().value().total(), 420.0);
        QVERIFY(m_model->showsApplied());
        QVERIFY(!m_model->showsPointsField());
        QCOMPARE(m_model->appliedText(), QString("80 points applied: -80.00"));

        // While the bill is being completed nothing reacts.
        m_model->setEnabled(false);
        m_model->removeRedemption();
        QCOMPARE(cart().value().loyaltyPoints, qint64(80));
        m_model->setEnabled(true);
        m_model->removeRedemption();
        QCOMPARE(cart().value().loyaltyPoints, qint64(0));
        QCOMPARE(cart().value().loyaltyDiscount, 0.0);
        QVERIFY(!m_model->showsApplied());
        QVERIFY(m_model->showsPointsField());
    }

    void creditShowsTheNoteInPlaceOfTheField()
    {
        setRules({});
        enrol("guest", 200);
        fillCart(500);
        settle(ScreenModel::Status::Ready);
        // Set on the cart directly, so the model has to pick up points it did not apply itself.
        cart().applyPoints(60, 60);
        m_model->setRedemptionAllowed(false);
        QCOMPARE(m_model->creditNoteText(),
                 QString("Credit earns after full bill collection; points cannot be redeemed on credit."));
        QVERIFY(!m_model->showsPointsField());
        // Points applied before the switch stay on show with their remove button.
        QVERIFY(m_model->showsApplied());
        m_model->removeRedemption();
        QVERIFY(!m_model->showsApplied());
        QVERIFY(!m_model->showsPointsField());
        // 60 points would pass the rules, so it is the credit switch that stops them, even when
        // usePoints() is called without a visible field.
        m_model->setPointsText("60");
        m_model->usePoints();
        QCOMPARE(cart().value().loyaltyPoints, qint64(0));
    }

    void panelFollowsTheCartAndTheRecords()
    {
        setRules({});
        enrol("guest", 200);
        // A second customer with a different balance and tier, so the standing text shows whose
        // record is in use.
        enrol("other", 90, 6000);
        fillCart(500);
        settle(ScreenModel::Status::Ready);
        m_model->setPointsText("60");
        m_model->usePoints();
        QVERIFY(m_model->showsApplied());

        // Any change of the lines drops the points, and the field comes back.
        cart().incrementQuantity("A");
        QCOMPARE(cart().value().loyaltyPoints, qint64(0));
        QVERIFY(!m_model->showsApplied());
        QVERIFY(m_model->showsPointsField());

        // Points earned elsewhere show at once.
        enrol("guest", 260);
        QTRY_COMPARE(m_model->standingText(), QString("260 points | Member"));

        // Another guest on the cart, then none.
        cart().setCustomer("other", "Other");
        QTRY_COMPARE(m_model->standingText(), QString("90 points | Gold"));
        cart().clearCustomer();
        expectNoCustomer();

        // A demo reset empties the cart; the records are read again.
        context().providers().advanceDemoGeneration();
        expectNoCustomer();
        // The reset clears the cart but not the stored records, so the same customer is found
        // again with the same points.
        cart().setCustomer("other", "Other");
        settle(ScreenModel::Status::Ready);
        QCOMPARE(m_model->standingText(), QString("90 points | Gold"));
    }

    // With a host the model works from the customer and subtotal it is given and reports actions
    // by signal instead of changing the cart. The cart still holds another guest and a larger
    // bill, so reading from it by mistake would show.
    void givenModeUsesTheHostsCustomerAndActions()
    {
        setRules({});
        enrol("guest", 200);
        enrol("tablet", 120);
        fillCart(500);
        QList<QPair<qint64, double>> applied;
        int removed = 0;
        connect(m_model.get(), &LoyaltyCheckoutModel::applyPoints, this,
                [&applied](qint64 points, double value) { applied.append({points, value}); });
        connect(m_model.get(), &LoyaltyCheckoutModel::removePoints, this, [&removed] { ++removed; });
        // Already true before any host value is set: connecting the two signals is what has
        // happened to the model up to here.
        QVERIFY(!m_model->cartMode());
        m_model->setCustomerId("tablet");
        m_model->setSubtotal(300.0);
        settle(ScreenModel::Status::Ready);
        QCOMPARE(m_model->standingText(), QString("120 points | Member"));

        // The host's subtotal bounds the redemption: 20 percent of 300.
        m_model->setPointsText("61");
        // Refused at 61, though the cart's own 500 would allow 100 points.
        m_model->usePoints();
        QCOMPARE(m_model->pointsError(), QString("Points exceed this bill's redemption limit."));
        m_model->setPointsText("60");
        m_model->usePoints();
        QCOMPARE(applied, (QList<QPair<qint64, double>>{{60, 60.0}}));
        QCOMPARE(cart().value().loyaltyPoints, qint64(0));

        // Applying only sent the signal. The host hands the accepted points and discount back, and
        // the applied text is made from those.
        m_model->setRedeemedPoints(qint64(60));
        m_model->setPointsDiscount(60.0);
        QCOMPARE(m_model->appliedText(), QString("60 points applied: -60.00"));
        m_model->removeRedemption();
        QCOMPARE(removed, 1);
        // Points on the cart now belong to no action of this host, so removing must leave them
        // alone.
        cart().applyPoints(50, 50);
        m_model->removeRedemption();
        QCOMPARE(cart().value().loyaltyPoints, qint64(50));
    }

    void branchReadsTheSharedProgramme()
    {
        // Outside a demo, on the store's own programme shared from another store.
        m_model.reset();
        m_store = std::make_unique<LedgerStore>();
        m_store->functions = sharedData();
        m_store->start();
        // The programme is stored under the branch itself and points to "main1" as the store that
        // shares it.
        m_store->seed("users/store1/loyaltySettings/program", settingsMap({.sharedStore = QString("main1")}));
        m_model = std::make_unique<LoyaltyCheckoutModel>(context().services());
        fillCart(500);
        settle(ScreenModel::Status::Ready);
        QCOMPARE(m_model->standingText(), QString("80 points | Member"));
        QCOMPARE(m_model->footnote(), QString("Rewards checkout needs online confirmation."));
        QCOMPARE(m_calls.first().first, QString("getSharedLoyaltyData"));
        // The call carries the branch's own id, "store1", not the id of the sharing store.
        QCOMPARE(m_calls.first().second.value("storeId").toString(), QString("store1"));
        QCOMPARE(m_calls.first().second.value("customerId").toString(), QString("guest"));

        // Loaded again 30 seconds after the last load finished, not before.
        const qsizetype loads = m_calls.size();
        // The store's clock is moved by hand: 29 seconds change nothing, and one more completes
        // the 30.
        m_store->advance(29s);
        QCOMPARE(m_calls.size(), loads);
        m_store->advance(1s);
        QTRY_COMPARE(m_calls.size(), loads + 1);
        QTRY_COMPARE(m_model->standingText(), QString("%1 points | Member").arg(70 + 10 * (loads + 1)));

        // One id that names two customers is an error, shown in place.
        cart().setCustomer("twin", "Twin");
        settle(ScreenModel::Status::Failed);
        // The settings were read, so only the customer's points are reported as failed.
        QVERIFY(!m_model->rewardsUnavailable());
        QCOMPARE(m_model->statusText(), QString("Could not load customer points: Bad state: ")
                                            + LoyaltyCustomerProvider::ambiguousCustomer);
    }

    void demoRefusesTheSharedProgramme()
    {
        // The rules name a sharing store while the demo is still on, which would need the cloud
        // function.
        setRules({.sharedStore = QString("main1")});
        fillCart(500);
        settle(ScreenModel::Status::Failed);
        QVERIFY(!m_model->rewardsUnavailable());
        QVERIFY2(m_model->statusText().startsWith("Could not load customer points: Bad state: "),
                 qPrintable(m_model->statusText()));
        QVERIFY(m_model->statusText().contains("getSharedLoyaltyData"));
        // The error names the function, yet the transport was not reached: the refusal comes
        // before any call goes out.
        QVERIFY(m_calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLoyaltyCheckoutModel)
#include "tst_loyalty_checkout_model.moc"
