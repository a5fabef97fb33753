// The "Getting Started" card as its view-model shows it from the signed-in identity's profile
// document, and the writes that move it on: the bill step after a sheet sale, the dismissal, and
// the first product and first guest.
#include "features/khata/ledger_store.h"
#include "features/onboarding/widgets/onboarding_checklist_model.h"
#include "features/products/services/products_service.h"
#include "features/khata/services/khata_service.h"
#include "core/modules/service_set.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QTest>

namespace {
// The profile of the user, not of the store: the onboarding map is read from and written to this
// document.
const QString profilePath = QStringLiteral("users/owner1");

// An invalid QVariant leaves the field out altogether, while a valid one is stored as it is, even
// when it isn't a map. That lets the data rows tell "absent" from "wrong type".
QVariantMap profileWith(const QVariant& onboarding)
{
    QVariantMap profile{{"shopName", "Spice Route"}, {"ownerUid", "owner1"}};
    if (onboarding.isValid())
        profile.insert("onboarding", onboarding);
    return profile;
}

// The texts of the steps not yet done, in the card's own order, so one comparison checks both
// which are open and how they are sorted.
QStringList openLines(const OnboardingChecklistModel& model)
{
    QStringList open;
    for (const QVariant& item : model.items())
        if (!item.toMap().value("done").toBool())
            open.append(item.toMap().value("text").toString());
    return open;
}
}

// Each test seeds the profile, builds a model on the store's services and then waits for the model
// to follow the document. Writes go through the services, and what they stored is read back
// through storedOnboarding().
class TestOnboardingChecklist : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    // Looked up on each use and not kept, since init() builds a new context for every test.
    OnboardingService& service() { return m_store->context->services().get<OnboardingService>(); }
    // A missing document, a missing field and a field that isn't a map all come back as an empty
    // map.
    QVariantMap storedOnboarding() { return m_store->stored(profilePath).value_or(QVariantMap()).value("onboarding").toMap(); }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
        // Makes this test's context the current one for code that asks AppContext for it and isn't
        // handed one.
        AppContext::setCurrent(m_store->context.get());
    }
    void cleanup()
    {
        // Cleared before the store goes, because the store owns the context and the current
        // pointer would otherwise be left dangling.
        AppContext::setCurrent(nullptr);
        m_store.reset();
    }

    void theCardReadsTheProfile_data()
    {
        // When false, the test seeds no profile at all, and the onboarding column goes unused.
        QTest::addColumn<bool>("hasDocument");
        QTest::addColumn<QVariant>("onboarding");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QStringList>("open");
        const QStringList all{"Add your first menu item", "Create your first bill", "Add your first guest"};
        QTest::newRow("no onboarding map") << true << QVariant() << true << "0/3" << all;
        QTest::newRow("no profile document") << false << QVariant() << true << "0/3" << all;
        // Text in place of the map counts as no step done, and the card still shows.
        QTest::newRow("not a map") << true << QVariant("yes") << true << "0/3" << all;
        // Only a real boolean counts: neither the text "true" nor the number 1 completes a step,
        // so progress stays at 0/3.
        QTest::newRow("\"true\" as text is not done")
            << true << QVariant(QVariantMap{{"firstBillCreated", "true"}, {"firstProductAdded", 1}}) << true << "0/3" << all;
        QTest::newRow("two steps set")
            << true << QVariant(QVariantMap{{"firstProductAdded", true}, {"firstCustomerAdded", true}}) << true << "2/3"
            << QStringList{"Create your first bill"};
        // Dismissal only hides the card: progress and open steps are still worked out as before.
        QTest::newRow("dismissed hides it whatever else")
            << true << QVariant(QVariantMap{{"dismissed", true}, {"firstProductAdded", false}}) << false << "0/3" << all;
        // With 3 of 3 done the card goes away by itself, without a dismissed flag.
        QTest::newRow("all done")
            << true
            << QVariant(QVariantMap{{"firstProductAdded", true}, {"firstBillCreated", true}, {"firstCustomerAdded", true}})
            << false << "3/3" << QStringList();
    }
    void theCardReadsTheProfile()
    {
        QFETCH(bool, hasDocument);
        QFETCH(QVariant, onboarding);
        QFETCH(bool, shows);
        QFETCH(QString, progress);
        QFETCH(QStringList, open);
        if (hasDocument)
            m_store->seed(profilePath, profileWith(onboarding));
        OnboardingChecklistModel model(m_store->context->services());
        // Waits for the loading to end without naming the status that follows, since the rows
        // include both shown and hidden cards.
        QTRY_COMPARE(model.status() != ScreenModel::Status::Loading, true);
        QTRY_COMPARE(model.shows(), shows);
        QCOMPARE(model.progressText(), progress);
        QCOMPARE(openLines(model), open);
        const QVariantList items = model.items();
        // Checked for each row: the three steps keep their number, order and routes whatever is
        // done or dismissed.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].toMap().value("route").toString(), QString("/products"));
        QCOMPARE(items[1].toMap().value("route").toString(), QString("/billing"));
        QCOMPARE(items[2].toMap().value("route").toString(), QString("/khata"));
    }

    void theNextSheetSaleCompletesTheCard()
    {
        // Two of the three steps are set beforehand, so the bill is the last one open and
        // completing it must hide the card.
        m_store->seed(profilePath, profileWith(QVariantMap{{"firstProductAdded", true}, {"firstCustomerAdded", true}}));
        OnboardingChecklistModel model(m_store->context->services());
        // Waits for the first state to arrive, so that the hiding below is a reaction to the write
        // and not part of the first load.
        QTRY_COMPARE(model.progressText(), QString("2/3"));
        QVERIFY(model.shows());
        awaitTask(service().markOnboardingBillDone());
        QTRY_VERIFY(!model.shows());
        const QVariantMap onboarding = storedOnboarding();
        QCOMPARE(onboarding.value("firstBillCreated"), QVariant(true));
        // A missing field would be an invalid value, which can't be converted, so this also proves
        // that the time was written.
        QVERIFY(onboarding.value("firstBillAt").canConvert<Timestamp>());
        // The write has to merge: the steps already set and the profile's other fields must
        // survive it.
        QCOMPARE(onboarding.value("firstProductAdded"), QVariant(true));
        QCOMPARE(m_store->stored(profilePath)->value("shopName"), QVariant("Spice Route"));
    }

    void closingTheCardDismissesItForGood()
    {
        m_store->seed(profilePath, profileWith(QVariantMap{{"firstProductAdded", true}}));
        OnboardingChecklistModel model(m_store->context->services());
        QTRY_VERIFY(model.shows());
        // Returns no task to await, so the effect is polled for.
        model.dismiss();
        QTRY_VERIFY(!model.shows());
        // Compared as a whole map: dismissing adds its one flag and marks no step as done.
        QCOMPARE(storedOnboarding(), (QVariantMap{{"firstProductAdded", true}, {"dismissed", true}}));
        // A second model knows nothing of the first one's state, so it can stay hidden only
        // because of the stored flag.
        OnboardingChecklistModel later(m_store->context->services());
        QTRY_COMPARE(later.status(), ScreenModel::Status::Empty);
        QVERIFY(!later.shows());
    }

    void nobodySignedInShowsNothingAndWritesNothing()
    {
        // Reset before the model is built, so that it never sees an identity.
        m_store->user.uid.reset();
        OnboardingChecklistModel model(m_store->context->services());
        QTRY_COMPARE(model.status(), ScreenModel::Status::Empty);
        QVERIFY(!model.shows());
        // Without a user both tasks must still finish, or awaitTask would not come back with a
        // result.
        awaitTask(service().markOnboardingBillDone());
        awaitTask(service().dismissOnboarding());
        service().markFirstProductAdded();
        QVERIFY(!m_store->stored(profilePath)->contains("onboarding"));
    }

    void theFirstProductAndGuestSetTheirStepsOnce()
    {
        m_store->seed(profilePath, profileWith(QVariant()));
        OnboardingChecklistModel model(m_store->context->services());
        QTRY_COMPARE(model.progressText(), QString("0/3"));
        CustomerModel guest;
        guest.name = QStringLiteral("Meena");
        guest.phone = QStringLiteral("9876543210");
        awaitTask(m_store->context->services().get<const KhataService>().addCustomer(guest));
        // The step is polled for because it may be written after addCustomer() has finished.
        QTRY_COMPARE(storedOnboarding().value("firstCustomerAdded"), QVariant(true));
        // Built by hand on the same database and context as the model. The dish belongs to store1,
        // while the step it completes is stored on the user's own profile.
        ProductsService products(m_store->context->database(), m_store->context->services().get<const ModuleMutationGuard>(), m_store->clock,
                                 false, QStringLiteral("store1"));
        ProductModel dish;
        dish.name = QStringLiteral("Masala Dosa");
        dish.price = 80;
        awaitTask(products.addProduct(dish));
        QTRY_COMPARE(model.progressText(), QString("2/3"));

        // Cleared by hand: later saves in this run do not write the step again.
        m_store->seed(profilePath, profileWith(QVariant()));
        // The card has to see the cleared profile first, or the old 2/3 could hide a step that is
        // written again.
        QTRY_COMPARE(model.progressText(), QString("0/3"));
        awaitTask(m_store->context->services().get<const KhataService>().addCustomer(guest));
        awaitTask(products.addProduct(dish));
        // Moves the store on a little before checking that nothing was written, as a step may
        // arrive later than the save that caused it.
        m_store->advance(std::chrono::milliseconds(10));
        // Empty because the reseeded profile has no onboarding field: neither the second guest nor
        // the second dish put one back.
        QCOMPARE(storedOnboarding(), QVariantMap());
    }
};

QTEST_GUILESS_MAIN(TestOnboardingChecklist)
#include "tst_onboarding_checklist.moc"
