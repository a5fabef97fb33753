/*
 * Checks the live combo list by writing combo documents into a test store and watching what the
 * provider reports. Documents go in by path, the provider is watched through the store's context,
 * and the QTRY macros run the event loop until the expected update arrives. Two cases keep one
 * watch open while documents or the demo state change; the other two set up a failure before
 * watching.
 */
#include "core/data/demo/local_demo_database.h"
#include "features/permissions/permission_test_store.h"
#include "features/products/providers/available_combos_provider.h"
#include "core/data/app_database.h"

#include <QTest>

// The combos the till offers: loading, then the available ones of the store in id order and
// live; the demo store's during a demo; an unreadable combo or no store is the error.
class TestAvailableCombos : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    // Starts from the model's own toFirestore map and then settles the flag: true or false is
    // written, while nullopt removes the key, as for the "Old record" document.
    static QVariantMap combo(const QString& name, double price, std::optional<bool> available = true)
    {
        ComboModel c;
        c.name = name;
        c.price = price;
        c.items = {ComboItem{"p1", "Dal", 1, false, std::nullopt}, ComboItem{"p2", "Rice", 2, true, QStringList{"p3"}}};
        c.dietaryTag = DietaryTag::veg;
        c.createdAt = Timestamp::fromMicroseconds(1797304564000000);
        QVariantMap data = c.toFirestore();
        if (available)
            data.insert("isAvailable", *available);
        else
            data.remove("isAvailable");
        return data;
    }

    static QStringList ids(const QList<ComboModel>& combos)
    {
        QStringList out;
        for (const ComboModel& c : combos)
            out.append(c.id);
        return out;
    }

private slots:
    // Each case has a store of its own, so documents and demo state do not carry over to the next.
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->signInToStore1();
    }
    void cleanup() { m_store.reset(); }

    void liveListOfTheAvailableOnes()
    {
        // Seeded out of order, c2 before c1, so the expected c1, c2, c4 shows the order by id and
        // not by insertion.
        m_store->seed("users/store1/combos/c2", combo("Thali", 249));
        m_store->seed("users/store1/combos/c1", combo("Breakfast", 99.5));
        m_store->seed("users/store1/combos/c3", combo("Off today", 150, false));
        m_store->seed("users/store1/combos/c4", combo("Old record", 180, std::nullopt));
        auto combos = m_store->context().providers().watch<AvailableCombosProvider>();
        // The event loop has not run since the watch began, so the provider must still be loading.
        QVERIFY(combos->isLoading());
        QVERIFY(!combos->hasValue());
        QTRY_VERIFY(combos->hasValue());
        QVERIFY(!combos->hasError());
        // A record without the flag reads as available and is offered.
        QCOMPARE(ids(combos->value()), (QStringList{"c1", "c2", "c4"}));
        // Index 1 is c2, as c1 sorts before it.
        const ComboModel& thali = combos->value().at(1);
        QCOMPARE(thali.name, QString("Thali"));
        QCOMPARE(thali.price, 249.0);
        QCOMPARE(thali.items.size(), 2);
        QCOMPARE(thali.items.at(1).quantity, qint64(2));
        QCOMPARE(thali.dietaryTag, DietaryTag::veg);

        // Replaces the whole c3 document; the watch opened above must pick it up without being
        // asked again.
        m_store->seed("users/store1/combos/c3", combo("Off today", 150, true));
        QTRY_COMPARE(ids(combos->value()), (QStringList{"c1", "c2", "c3", "c4"}));
        m_store->remove("users/store1/combos/c1");
        QTRY_COMPARE(ids(combos->value()), (QStringList{"c2", "c3", "c4"}));
    }

    void demoReadsTheDemoStoreAndEndingItReadsTheStoreAgain()
    {
        m_store->seed("users/store1/combos/c1", combo("Store combo", 99));
        AppContext& context = m_store->context();
        auto combos = context.providers().watch<AvailableCombosProvider>();
        QTRY_COMPARE(ids(combos->value()), QStringList{"c1"});

        const std::shared_ptr<LocalDemoDatabase> demo = context.database().beginDemo();
        // Written before the generation advances, so d1 is already there when the watch turns to
        // the demo.
        awaitTask(Database(demo).doc("users/demo_restaurant/combos/d1").set(combo("Demo combo", 199)));
        context.providers().advanceDemoGeneration();
        QTRY_COMPARE(ids(combos->value()), QStringList{"d1"});
        QCOMPARE(combos->value().first().name, QString("Demo combo"));

        context.database().endDemo();
        context.providers().advanceDemoGeneration();
        QTRY_COMPARE(ids(combos->value()), QStringList{"c1"});
    }

    void unreadableComboIsTheError()
    {
        QVariantMap broken = combo("Broken", 0);
        // Text where a number belongs: one such document turns the whole list into an error, whose
        // text names the field.
        broken.insert("price", "lots");
        m_store->seed("users/store1/combos/c1", broken);
        auto combos = m_store->context().providers().watch<AvailableCombosProvider>();
        QTRY_VERIFY(combos->hasError());
        QVERIFY(!combos->hasValue());
        QVERIFY(!combos->isLoading());
        QVERIFY(combos->errorText().contains("price"));
    }

    void noStoreIsTheError()
    {
        // Clears both the signed-in user's id and the chosen store, which leaves the provider no
        // store to read.
        m_store->user.uid.reset();
        m_store->context().activeStore().setChosenStoreId(std::nullopt);
        auto combos = m_store->context().providers().watch<AvailableCombosProvider>();
        QTRY_VERIFY(combos->hasError());
        QCOMPARE(combos->errorText(), QString("No active store selected."));
    }
};

QTEST_GUILESS_MAIN(TestAvailableCombos)
#include "tst_available_combos.moc"
