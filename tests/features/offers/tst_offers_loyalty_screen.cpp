/*
 * Runs the offers and loyalty view-model headless against a store seeded document by document, and
 * checks the text and flags it would show. A test opens the store as owner or through
 * signInMember, builds the model with page(), seeds more documents and waits until the model has
 * caught up. Writes are checked by reading the document back with stored(), and server calls by
 * looking at m_calls, which the handler given to the store in init() fills. Both are renewed for
 * each test, so nothing carries over. Signing in has to come before page(), which waits for the
 * model to resolve.
 */
#include "features/offers/screens/offers_loyalty_screen_model.h"
#include "features/permissions/permission_test_store.h"

#include "core/modules/service_set.h"
#include "domain/permissions/store_member.h"

#include <QSignalSpy>
#include <algorithm>
#include <QTest>
#include <memory>

// The offers and loyalty page on a store of record standing in for the cloud: the rights it
// follows, the overview's counts, the offer cards, the reward records and their reversal, and
// the Customers section with its enrolment entry.
class TestOffersLoyaltyScreen : public QObject
{
    Q_OBJECT

    struct Call
    {
        // One request to the server function: the name it was called by and the arguments sent,
        // kept so that a test can check both.
        QString name;
        QVariantMap data;
    };
    // Filled in call order by the handler that init() gives to the store. That handler holds a
    // pointer to this object, and as m_store is declared after the list, it is destroyed first.
    QList<Call> m_calls;
    std::unique_ptr<PermissionTestStore> m_store;

    // Reads the store's clock and not the system's, so that the seeded ages and expiry times are
    // relative to the store's own time.
    Timestamp now() { return m_store->clock().now(); }
    // Timestamps count microseconds, hence the factor: at(-20) is now minus 20,000,000. Negative
    // values lie in the past, and at(0) is the current instant.
    QVariant at(qint64 secondsFromNow) { return QVariant::fromValue(Timestamp::fromMicroseconds(now().microsecondsSinceEpoch() + secondsFromNow * 1000000)); }

    // Reads from the cloud engine and not from the model, so a match proves that a write arrived
    // there. A missing document comes back as an empty map, whose flags read as false.
    QVariantMap stored(const QString& path)
    {
        return awaitTask(Database(m_store->cloudEngine()).doc(path).get()).data().value_or(QVariantMap());
    }

    // Needs a signed-in user, so call it after openStore1AsOwner() or signInMember().
    std::unique_ptr<OffersLoyaltyScreenModel> page()
    {
        auto model = std::make_unique<OffersLoyaltyScreenModel>(m_store->context().services());
        // QTRY_VERIFY leaves its function with a plain return, which would not compile in one that
        // returns a pointer, so it sits in a lambda. On a timeout the failure is recorded but only
        // the lambda is left: the test still gets its model and runs on.
        [&] { QTRY_VERIFY(model->resolved()); }();
        return model;
    }

    // Signs in a staff member whose rights are exactly the given map, because the mode is set to
    // customOnly. The member record is seeded before the sign-in, so that it is there to be read,
    // and the keys are published last.
    void signInMember(const PermissionMap& rights)
    {
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = rights;
        m_store->seed("users/store1/members/member1", member.toFirestore());
        m_store->signInToStore1("member1");
        m_store->publishKeys();
    }

    // Looks the cards up by label, so the tests don't depend on their order. A label that is
    // missing gives an invalid value, which reads as empty text and so fails against an expected
    // "0".
    QVariantMap metricsByLabel(const OffersLoyaltyScreenModel& model)
    {
        QVariantMap byLabel;
        for (const QVariant& card : model.metrics())
            byLabel.insert(card.toMap().value("label").toString(), card.toMap().value("value"));
        return byLabel;
    }

private slots:
    void init()
    {
        m_calls.clear();
        // Runs before each test function and each data row, so every row gets a store of its own.
        m_store = std::make_unique<PermissionTestStore>(
            DeploymentSettings::load({}), [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
                // The call is noted before the answer goes back, and the answer is a plain
                // success, so what the tests see after a call is the model's success path.
                m_calls.append({name, data});
                co_return QVariantMap{{"success", true}};
            });
    }
    // The models are locals of the test functions, so they are gone before the store they read
    // from is destroyed here.
    void cleanup() { m_store.reset(); }

    // Every right on the page is the right on "/coupons"; "Create customer" is the create
    // right on "/khata".
    void rightsFollowTheOffersRoute_data()
    {
        QTest::addColumn<PermissionMap>("rights");
        QTest::addColumn<bool>("owner");
        // The position in the list matters: the test picks entry 3 for the customer right and
        // compares the others in this same order.
        QTest::addColumn<QList<bool>>("expected");   // view, create, update, create customer
        const QStringList all{"view", "create", "update", "delete"};
        QTest::newRow("the owner") << PermissionMap() << true << QList<bool>{true, true, true, true};
        QTest::newRow("view only") << PermissionMap{{"/coupons", {"view"}}} << false << QList<bool>{true, false, false, false};
        // Creating under "/coupons" is enough to enrol but doesn't allow a new customer, so the
        // last entry stays false.
        QTest::newRow("enrol, no edits") << PermissionMap{{"/coupons", {"view", "create"}}} << false
                                         << QList<bool>{true, true, false, false};
        // Mixes two routes: update without create on "/coupons" gives true, false, true, and
        // create on "/khata" adds the fourth true.
        QTest::newRow("edits and credit customers")
            << PermissionMap{{"/coupons", {"view", "update"}}, {"/khata", {"view", "create"}}} << false
            << QList<bool>{true, false, true, true};
        // Full rights on the ledger open nothing on this page except the customer entry, not even
        // the view.
        QTest::newRow("the ledger alone") << PermissionMap{{"/khata", all}} << false << QList<bool>{false, false, false, true};
    }
    void rightsFollowTheOffersRoute()
    {
        QFETCH(PermissionMap, rights);
        QFETCH(bool, owner);
        QFETCH(QList<bool>, expected);
        if (owner)
            m_store->openStore1AsOwner();
        else
            signInMember(rights);
        auto model = page();
        // page() has waited only for resolved(), so the customer right is given time to settle on
        // its own before the four are compared together.
        QTRY_COMPARE(model->canCreateCustomer(), expected.at(3));
        QCOMPARE(QList<bool>({model->canView(), model->canCreate(), model->canUpdate(), model->canCreateCustomer()}), expected);
    }

    void theOverviewCountsTheEnrolled()
    {
        m_store->openStore1AsOwner();
        auto model = page();
        // Waits for the load to end, so that the zeros below are the counts of an empty collection
        // and not those of a page still loading.
        QTRY_VERIFY(!model->enrolledLoading());
        QVariantMap empty = metricsByLabel(*model);
        QCOMPARE(empty.value("Enrolled customers").toString(), QString("0"));
        QCOMPARE(empty.value("Tracked net spend").toString(), QString("0.00"));
        QVERIFY(!model->programActive());

        // Seeded with the model already built: the page has to follow the change without being
        // opened again.
        m_store->seed("users/store1/loyaltySettings/program", {{"enabled", true}});
        m_store->seed("users/store1/loyaltyCustomers/c1", {{"points", qint64(120)}, {"visits", qint64(3)},
                                                           {"lifetimeSpend", 1500.5}, {"marketingConsent", true},
                                                           {"expiresAt", at(3600)}});
        // Lapsed points count 0, but the customer is still enrolled.
        m_store->seed("users/store1/loyaltyCustomers/c2", {{"points", qint64(80)}, {"visits", qint64(1)},
                                                           {"lifetimeSpend", 200.0}, {"referredBy", "c1"},
                                                           {"expiresAt", at(0)}});
        // Both customers have to be in before the other figures are read, or a count taken after
        // c1 alone could pass or fail by timing.
        QTRY_COMPARE(metricsByLabel(*model).value("Enrolled customers").toString(), QString("2"));
        const QVariantMap counts = metricsByLabel(*model);
        // Only c1 with 3 visits is a repeat customer; c2 has 1. Spend adds up over both, lapsed or
        // not: 1500.5 + 200.0 = 1700.50.
        QCOMPARE(counts.value("Repeat customers").toString(), QString("1"));
        QCOMPARE(counts.value("Outstanding points").toString(), QString("120"));
        QCOMPARE(counts.value("Tracked net spend").toString(), QString("1700.50"));
        QCOMPARE(counts.value("Marketing consent").toString(), QString("1"));
        QCOMPARE(counts.value("Referred customers").toString(), QString("1"));
        // The programme switch comes from a different document than the customers, so it gets a
        // wait of its own.
        QTRY_VERIFY(model->programActive());
    }

    void offerCardsSayWhatEachOfferGives()
    {
        m_store->openStore1AsOwner();
        auto model = page();
        QTRY_VERIFY(!model->offersLoading());
        QCOMPARE(model->offers()->rowCount(), 0);
        QCOMPARE(model->offersLine(), QString("0 available offers  |  0 total offer uses"));
        // The creation times, 10, 20 and 30 seconds back, fix the order of the cards: newest first
        // gives FLAT50, TEN, ONCE, whatever the order of seeding.
        m_store->seed("users/store1/coupons/plain", {{"code", "TEN"}, {"type", "percentage"}, {"value", 10.0},
                                                     {"isActive", true}, {"usedCount", qint64(0)}, {"createdAt", at(-20)}});
        m_store->seed("users/store1/coupons/paused",
                      {{"code", "FLAT50"}, {"type", "flat"}, {"value", 50.0}, {"isActive", false}, {"usedCount", qint64(4)},
                       {"maxUses", qint64(10)}, {"maxUsesPerCustomer", qint64(1)}, {"minOrderAmount", 499.5},
                       {"createdAt", at(-10)}});
        // Still switched on, but its single use is spent (1 of 1), so it has to read as
        // unavailable just like the paused one.
        m_store->seed("users/store1/coupons/used_up", {{"code", "ONCE"}, {"type", "percentage"}, {"value", 2.5},
                                                       {"isActive", true}, {"usedCount", qint64(1)}, {"maxUses", qint64(1)},
                                                       {"createdAt", at(-30)}});
        QTRY_COMPARE(model->shownOffers().size(), 3);
        const QList<OfferRow> rows = model->shownOffers();
        QCOMPARE(rows.at(0).code, QString("FLAT50"));
        // Each limit adds its own part to the line only when it is set: this offer has a total and
        // a per-customer limit, while TEN below shows "unlimited" and no customer part.
        QCOMPARE(rows.at(0).usage, QString("50.0₹ off | 4/10 uses | 1 per customer"));
        QCOMPARE(rows.at(0).availability, QString("Inactive / outside validity | Minimum spend 499.5"));
        QCOMPARE(rows.at(1).usage, QString("10.0% off | 0/unlimited uses"));
        QCOMPARE(rows.at(1).availability, QString("Available"));
        QCOMPARE(rows.at(2).usage, QString("2.5% off | 1/1 uses"));
        QCOMPARE(rows.at(2).availability, QString("Inactive / outside validity"));
        // Only TEN is available, while uses are summed over all three offers, unavailable ones
        // included: 0 + 4 + 1 = 5.
        QCOMPARE(model->offersLine(), QString("1 available offers  |  5 total offer uses"));

        // The offer is seeded as inactive, so one toggle must store true. The wait is needed
        // because toggleOffer() hands back no task to await.
        model->toggleOffer("paused");
        QTRY_VERIFY(stored("users/store1/coupons/paused").value("isActive").toBool());
    }

    // A reversal and an entry already reversed carry no "Reverse"; a reversal goes to the
    // server with the reason as given, an empty one too.
    void rewardRecordsAreReversedOnce()
    {
        m_store->openStore1AsOwner();
        m_store->seed("users/store1/loyaltyLedger/reward_b1",
                      {{"kind", "bill"}, {"points", qint64(12)}, {"customerId", "c1"}, {"billId", "b1"}, {"createdAt", at(-30)}});
        // Marked as reversed, with its counter-entry seeded below. The negative points check that
        // the sign is kept in the title.
        m_store->seed("users/store1/loyaltyLedger/reward_b2",
                      {{"kind", "bill"}, {"points", qint64(-5)}, {"customerId", "c2"}, {"billId", "b2"}, {"reversed", true},
                       {"referralPoints", qint64(20)}, {"createdAt", at(-20)}});
        m_store->seed("users/store1/loyaltyLedger/reversal_reward_b2",
                      {{"kind", "reversal"}, {"points", qint64(5)}, {"customerId", "c2"}, {"billId", "b2"}, {"createdAt", at(-10)}});
        auto model = page();
        QTRY_COMPARE(model->shownLedger().size(), 3);
        // Newest first again: the reversal (-10), then the reversed b2 (-20), then b1 (-30), the
        // only one that can still be reversed.
        const QList<RewardRecordRow> rows = model->shownLedger();
        QCOMPARE(rows.at(0).title, QString("reversal | 5 points"));
        QVERIFY(!rows.at(0).reversible);
        QCOMPARE(rows.at(1).title, QString("bill | -5 points (reversed)"));
        QCOMPARE(rows.at(1).subtitle, QString("Customer: c2\nBill: b2 | Referral bonus: 20"));
        QVERIFY(!rows.at(1).reversible);
        QCOMPARE(rows.at(2).subtitle, QString("Customer: c1\nBill: b1"));
        QVERIFY(rows.at(2).reversible);

        // The spy is connected before the call, so that a message sent at once is counted as well.
        QSignalSpy messages(model.get(), &ScreenModel::message);
        // Takes the bill's id, not the ledger document's: "b1" for reward_b1. The null string
        // stands for a reason left blank.
        model->reverse("b1", QString());
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), OffersLoyaltyScreenModel::reversed);
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().name, QString("voidLoyaltyRewards"));
        QCOMPARE(m_calls.first().data.value("billId").toString(), QString("b1"));
        // Compared as a QVariant and not as text: a missing key would give an invalid value, which
        // differs from an empty string but would look the same after toString().
        QCOMPARE(m_calls.first().data.value("reason"), QVariant(QString("")));
    }

    void aRefusedReversalIsReported()
    {
        // Viewing opens the page but doesn't cover a reversal.
        signInMember({{"/coupons", {"view"}}});
        auto model = page();
        QSignalSpy messages(model.get(), &ScreenModel::message);
        model->reverse("b1", "refund");
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY(messages.first().first().toString().startsWith("You do not have permission to "));
        // The refusal comes before the server is asked, so the handler has recorded nothing.
        QVERIFY(m_calls.isEmpty());
    }

    void customersShowTheirEnrolment()
    {
        m_store->openStore1AsOwner();
        m_store->seed("users/store1/customers/c1", {{"name", "ASHA Rao"}, {"phone", "9845012345"}, {"balance", 0.0},
                                                    {"createdAt", at(-50)}});
        m_store->seed("users/store1/customers/c2", {{"name", "Vikram"}, {"phone", "9000000002"}, {"balance", 0.0},
                                                    {"createdAt", at(-40)}});
        // The tier begins at a spend of 1000, which c1 reaches with 1200.
        m_store->seed("users/store1/loyaltySettings/program", {{"tiers", QVariantList{QVariantMap{
                                                                  {"name", "Gold"}, {"minimumSpend", 1000.0}, {"multiplier", 2.0}}}}});
        // Expired one second ago, so the 90 points show as 0, while the visits and the tier stay.
        m_store->seed("users/store1/loyaltyCustomers/c1", {{"points", qint64(90)}, {"visits", qint64(4)},
                                                           {"lifetimeSpend", 1200.0}, {"referredBy", "c9"},
                                                           {"expiresAt", at(-1)}});
        auto model = page();
        QTRY_COMPARE(model->shownCustomers().size(), 2);
        // The tier shows once the settings are there.
        QTRY_VERIFY(std::any_of(model->shownCustomers().begin(), model->shownCustomers().end(),
                                [](const LoyaltyCustomerRow& row) { return row.subtitle.contains("Gold"); }));
        // Keyed by id, so the checks don't rest on the list's order. An id that is missing gives
        // an empty row, which fails the text comparison.
        const QMap<QString, LoyaltyCustomerRow> byId = [&] {
            QMap<QString, LoyaltyCustomerRow> rows;
            for (const LoyaltyCustomerRow& row : model->shownCustomers())
                rows.insert(row.id, row);
            return rows;
        }();
        QCOMPARE(byId.value("c1").title, QString("ASHA Rao - 9845012345"));
        QCOMPARE(byId.value("c1").subtitle,
                 QString("0 points | 4 visits | Gold\nMarketing: not consented | Referrer: c9\nReferral ID: c1"));
        QCOMPARE(byId.value("c2").subtitle, QString("Not enrolled in loyalty"));

        // Case is ignored ("asha" finds "ASHA Rao"), and part of a phone number is enough ("012"
        // in 9845012345). The text isn't trimmed: the trailing space makes c2's full number match
        // nobody. Empty text shows everyone.
        const QList<std::pair<QString, QStringList>> searches{
            {"asha", {"c1"}}, {"012", {"c1"}}, {"9000000002 ", {}}, {"", {"c1", "c2"}}, {"nobody", {}}};
        for (const auto& [search, ids] : searches) {
            // The rows are read right after this without waiting, so the filter has to take effect
            // within the call.
            model->setSearch(search);
            QStringList shown;
            for (const LoyaltyCustomerRow& row : model->shownCustomers())
                shown << row.id;
            // Sorted because the expected lists name who is shown, not in which order.
            shown.sort();
            QCOMPARE(shown, ids);
        }
    }

    void enrolmentNeedsACreditCustomer()
    {
        m_store->openStore1AsOwner();
        auto model = page();
        QSignalSpy opened(model.get(), &OffersLoyaltyScreenModel::enrollmentOpened);
        QSignalSpy messages(model.get(), &ScreenModel::message);
        // With no customers in the store, a message has to come in place of the enrolment sheet,
        // hence the zero on the other spy.
        model->enroll();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), OffersLoyaltyScreenModel::noCreditCustomers);
        QCOMPARE(opened.size(), 0);

        m_store->seed("users/store1/customers/c1", {{"name", "Asha"}, {"phone", "98450"}, {"balance", 0.0},
                                                    {"createdAt", at(-50)}});
        // As the add-customer sheet does once it has saved one.
        m_store->context().services().get<ProviderScope>().watch<CustomersProvider>()->refresh();
        // The model must know the customer before enroll() is called, or it could still answer
        // that there is none.
        QTRY_COMPARE(model->shownCustomers().size(), 1);
        model->enroll("c1");
        QTRY_COMPARE(opened.size(), 1);
        // The signal carries the id that was passed in, so the opened sheet can tell which
        // customer was chosen.
        QCOMPARE(opened.first().first().toString(), QString("c1"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestOffersLoyaltyScreen)
#include "tst_offers_loyalty_screen.moc"
