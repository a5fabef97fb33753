/*
 * Runs the ingredient, vendor, settlement and wastage services against real database engines and
 * checks both what live providers deliver and what ends up stored. Each test writes through a
 * service built from the current context, waits for the task, then reads back with stored() or
 * storedCount(), which on the cloud go past the client to the store of record. A shared fake clock
 * supplies each timestamp and timeout, so times can be compared exactly. Live lists are polled
 * with the QTRY macros because their updates arrive through the event loop. init() opens the row's
 * engine before every run and cleanup() closes it.
 */
#include "app/app_context.h"
#include "core/data/db/timestamp.h"
#include "core/data/demo/local_demo_database.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/products/providers/ingredients_provider.h"
#include "features/products/providers/vendors_provider.h"
#include "features/products/providers/wastage_provider.h"
#include "features/products/services/ingredient_service.h"
#include "features/products/services/vendor_service.h"
#include "features/products/services/vendor_settlement_service.h"
#include "features/products/services/wastage_service.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/store1_engines.h"
#include "support/task_probe.h"
#include "core/modules/service_set.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Expected times are built from this instant with later(), which counts in microseconds: one
// minute is 60000000.
const Timestamp start = Timestamp::fromMicroseconds(1797304564000000);

// A negative offset gives an earlier time, which the range test uses to step just outside a bound.
Timestamp later(Timestamp from, qint64 micros)
{
    return Timestamp::fromMicroseconds(from.microsecondsSinceEpoch() + micros);
}

// The latest list a live stream delivered, or the error it ended with.
template <typename T>
struct Latest
{
    // Stays empty until the first delivery, so a test can tell "nothing yet" from an empty list.
    std::optional<T> value;
    QString error;
    StreamSubscription subscription;

    // The callbacks capture this object's address, so it has to stay where it was constructed for
    // as long as the stream can deliver.
    Latest(const SnapshotStream<T>& stream, QObject* context)
    {
        subscription = stream.listen(
            context, [this](const T& next) { value = next; },
            [this](std::exception_ptr failure) {
                // An exception_ptr gives up its text only by being rethrown. A failure not derived
                // from std::exception would leave this callback uncaught.
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception& e) {
                    error = QString::fromUtf8(e.what());
                }
            });
    }
};

// Awaits the task and turns a database error or a permission refusal into its message; an empty
// result means the task succeeded. Other exception types pass through and fail the test.
template <typename Task>
QString failureOf(Task&& task)
{
    try {
        awaitTask(std::forward<Task>(task));
    } catch (const DatabaseError& e) {
        return e.message();
    } catch (const ModulePermissionDenied& e) {
        return e.message();
    }
    return {};
}

// Leaves maxLevel, vendorId and updatedAt unset, which the tests rely on when they look for stored
// nulls.
IngredientModel ingredient(const QString& id, const QString& name, double stock)
{
    IngredientModel i;
    i.id = id;
    i.name = name;
    i.unit = IngredientUnit::g;
    i.currentStock = stock;
    i.costPerUnit = 40;
    i.createdAt = start;
    return i;
}

// Sets no balance; the settlement tests count on a new vendor starting at 0.
VendorModel vendor(const QString& id, const QString& name)
{
    VendorModel v;
    v.id = id;
    v.name = name;
    v.supplyItems = {"Rice", "Oil"};
    v.createdAt = start;
    return v;
}

// Without an ingredientId the entry still carries the name "Paneer", so a test can show that stock
// is matched by id and not by name.
WastageModel entry(const QString& id, Timestamp date, const QString& ingredientId = {}, double quantity = 1.5)
{
    WastageModel w;
    w.id = id;
    w.ingredientId = ingredientId;
    w.ingredientName = "Paneer";
    w.quantity = quantity;
    w.reason = WastageReason::expired;
    w.date = date;
    w.createdAt = date;
    return w;
}
}

// The stock side of the catalogue on both engines: the demo engine in memory, and the cloud
// client with its cache over the test link to a store of record. Ingredients, vendors with
// their purchase and payment batches, and the wastage log with its stock decrement.
class TestStockServices : public QObject
{
    Q_OBJECT

    FakeClock m_clock{start};
    // Qt Test runs all slots on one object, so the clock, device store and user outlive a single
    // test and are handed to openRowEngine() again each time.
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    Store1Engines m_store;

    // The cloud pointer is set only for the cloud row, so it doubles as the test for which engine
    // is running.
    bool onCloud() const { return m_store.cloud != nullptr; }
    Database db() const { return Database(m_store.engine); }
    // What the store of record holds (the cloud's) or the demo engine holds.
    std::optional<QVariantMap> stored(const QString& path)
    {
        // Reading through the client could show a write that is still waiting in its cache. Asking
        // the store directly shows only what has arrived there.
        if (m_store.cloud) {
            const std::optional<StoredDocument> document = awaitTask(m_store.cloud->store->getDocument(path));
            return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
        }
        return awaitTask(db().doc(path).get()).data();
    }
    qint64 storedCount(const QString& path)
    {
        // Counts at the store for the same reason as stored(): a queued write must not be
        // included.
        if (m_store.cloud) {
            QuerySpec spec;
            spec.path = path;
            return awaitTask(m_store.cloud->store->count(spec));
        }
        return awaitTask(db().collection(path).count().get()).count;
    }

    // The returned service is a temporary. It lasts through an awaitTask() in the same expression,
    // but a stream or probe that a test keeps outlives it.
    IngredientService ingredients() const
    {
        return IngredientService(m_store.context->database(), m_store.context->activeStore(), m_clock, m_store.context->services().get<const ModuleMutationGuard>());
    }
    VendorService vendors() const
    {
        return VendorService(m_store.context->database(), m_store.context->activeStore(), m_store.context->clock(),
                             m_store.context->services().get<const ModuleMutationGuard>());
    }
    VendorSettlementService settlements() const
    {
        return VendorSettlementService(m_store.context->database(), m_store.context->activeStore(), m_clock,
                                       m_store.context->services().get<const ModuleMutationGuard>());
    }
    WastageService wastage() const
    {
        return WastageService(m_store.context->database(), m_store.context->activeStore(), m_store.context->clock(),
                              m_store.context->services().get<const ModuleMutationGuard>());
    }

    // Writes through the database directly, without a service and its permission guard, so a test
    // can set up documents of its own choosing.
    void seed(const QString& path, const QVariantMap& data) { awaitTask(db().doc(path).set(data)); }

private slots:
    // Rows added here are global: every test function runs once per engine row, and readEntry once
    // for each pairing of an engine row with one of its own rows.
    void initTestCase_data() { Store1Engines::addEngineRows(); }
    // Tests reuse ids such as "vendor_1" and compare times with start, so each depends on this
    // call giving it a fresh store and a clock back at start.
    void init() { m_store.openRowEngine(m_clock, start, m_device, m_user); }
    void cleanup() { m_store.close(); }

    void ingredientsLiveByNameAndWrittenWhole()
    {
        // Watched before anything is written, so the two entries can only appear through live
        // updates.
        auto list = m_store.context->providers().watch<IngredientsProvider>();
        // Tomato is written before Onion, so finding Onion first shows the list is ordered by name
        // and not by time of writing.
        awaitTask(ingredients().createIngredient(ingredient("ing_2", "Tomato", 5)));
        awaitTask(ingredients().createIngredient(ingredient("ing_1", "Onion", 2)));
        QTRY_COMPARE(list->value().size(), 2);
        QCOMPARE(list->value().at(0).name, QString("Onion"));
        QCOMPARE(list->value().at(1).name, QString("Tomato"));

        const QVariantMap written = *stored("users/store1/ingredients/ing_1");
        QCOMPARE(written.value("unit"), QVariant("g"));
        // Absent values go out as explicit nulls.
        QVERIFY(written.contains("maxLevel") && written.value("maxLevel").isNull());
        QVERIFY(written.contains("vendorId") && written.value("vendorId").isNull());

        m_clock.advance(std::chrono::seconds(5));
        // Stock may go below zero: -3 is stored as given, not raised to 0. The copy takes its
        // updatedAt from the clock, which was moved on first.
        awaitTask(ingredients().updateIngredient(list->value().at(0).copyWith(-3, m_clock)));
        QTRY_COMPARE(list->value().at(0).currentStock, -3.0);
        QCOMPARE(stored("users/store1/ingredients/ing_1")->value("currentStock").toDouble(), -3.0);
        QCOMPARE(list->value().at(0).updatedAt, std::optional<Timestamp>(m_clock.now()));

        awaitTask(ingredients().deleteIngredient("ing_2"));
        QTRY_COMPARE(list->value().size(), 1);
        QVERIFY(!stored("users/store1/ingredients/ing_2"));
    }

    void updatingAGoneIngredientFails()
    {
        // An update needs an existing document. It must fail here and not create "ing_9" as a side
        // effect.
        QVERIFY(!failureOf(ingredients().updateIngredient(ingredient("ing_9", "Gone", 1))).isEmpty());
        QVERIFY(!stored("users/store1/ingredients/ing_9"));
    }

    void purchaseThenPaymentMoveTheBalanceInOneBatchEach()
    {
        awaitTask(vendors().createVendor(vendor("vendor_1", "Fresh Farms")));
        auto list = m_store.context->providers().watch<VendorsProvider>();
        // Listening starts before any settlement exists, so the history has to grow from later
        // commits.
        Latest<QList<QVariantMap>> history(settlements().settlementHistoryStream("vendor_1"), this);

        const QString note = "INV-7";
        awaitTask(settlements().recordPurchase("vendor_1", 1000, note));
        // Gives the two entries different commit times; the history is newest first, so the
        // payment comes at index 0.
        m_clock.advance(std::chrono::seconds(60));
        awaitTask(settlements().recordPayment("vendor_1", 400, std::nullopt));

        // A purchase adds to what is owed and a payment takes from it: 0 + 1000 - 400 = 600.
        // value(0) yields a default vendor while the list is empty, so polling cannot index out of
        // range.
        QTRY_COMPARE(list->value().value(0).balance, 600.0);
        QCOMPARE(stored("users/store1/vendors/vendor_1")->value("balance").toDouble(), 600.0);
        // Counts as 0 until the first delivery, which keeps the poll from dereferencing an empty
        // optional.
        QTRY_COMPARE(history.value ? history.value->size() : 0, 2);
        const QVariantMap payment = history.value->at(0);
        const QVariantMap purchase = history.value->at(1);
        QCOMPARE(payment.value("type"), QVariant("payment"));
        QCOMPARE(payment.value("amount").toDouble(), 400.0);
        QVERIFY(payment.value("note").isNull());
        QCOMPARE(purchase.value("type"), QVariant("purchase"));
        QCOMPARE(purchase.value("note"), QVariant("INV-7"));
        // The entries carry the server's time of their commit.
        QCOMPARE(purchase.value("createdAt").value<Timestamp>(), start);
        QCOMPARE(payment.value("createdAt").value<Timestamp>(), later(start, 60000000));

        // The id in a history entry is the document's own id, so it leads back to the stored
        // settlement.
        const QVariantMap storedEntry = *stored("users/store1/vendorSettlements/" + purchase.value("id").toString());
        QCOMPARE(storedEntry.value("vendorId"), QVariant("vendor_1"));
        QCOMPARE(storedEntry.value("createdAt").value<Timestamp>(), start);
    }

    void paymentAboveTheBalanceLeavesThemOwing()
    {
        awaitTask(vendors().createVendor(vendor("vendor_1", "Fresh Farms")));
        // The balance is not held at zero: 0 - 250 leaves -250, a credit with the vendor.
        awaitTask(settlements().recordPayment("vendor_1", 250, std::nullopt));
        QCOMPARE(stored("users/store1/vendors/vendor_1")->value("balance").toDouble(), -250.0);
    }

    void historyIsTheVendorsOwnOnly()
    {
        awaitTask(vendors().createVendor(vendor("vendor_1", "Fresh Farms")));
        awaitTask(vendors().createVendor(vendor("vendor_2", "Dairy Co")));
        // Both vendors' settlements share one collection, so the stream has to select by vendor;
        // without that the list would hold 80 as well as 120.
        awaitTask(settlements().recordPurchase("vendor_2", 80, std::nullopt));
        awaitTask(settlements().recordPurchase("vendor_1", 120, std::nullopt));
        Latest<QList<QVariantMap>> history(settlements().settlementHistoryStream("vendor_1"), this);
        // Both purchases are awaited before listening, so the first delivery can be checked
        // straight away.
        QTRY_VERIFY(history.value);
        QCOMPARE(history.value->size(), 1);
        QCOMPARE(history.value->at(0).value("amount").toDouble(), 120.0);
    }

    void deletingAVendorKeepsItsSettlements()
    {
        awaitTask(vendors().createVendor(vendor("vendor_1", "Fresh Farms")));
        awaitTask(settlements().recordPurchase("vendor_1", 1000, std::nullopt));
        // Only the vendor document goes. The settlement stays in its own collection and is still
        // counted.
        awaitTask(vendors().deleteVendor("vendor_1"));
        QVERIFY(!stored("users/store1/vendors/vendor_1"));
        QCOMPARE(storedCount("users/store1/vendorSettlements"), qint64(1));
    }

    // stampedNow says whether createdAt should fall back to the clock's time because the data
    // holds none.
    void readEntry_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("stampedNow");
        QVariantMap full{{"type", "purchase"}, {"amount", 99.5}, {"note", "n"},
                         {"createdAt", QVariant::fromValue(later(start, -1000))}};
        // A null createdAt stands for an entry whose server time has not come back yet.
        QVariantMap pending{{"type", "purchase"}, {"amount", 10.0}, {"createdAt", QVariant()}};
        QTest::newRow("stored") << full << "purchase" << 99.5 << false;
        QTest::newRow("pending server time") << pending << "purchase" << 10.0 << true;
        // With no fields at all, the entry reads as a payment of 0.
        QTest::newRow("empty") << QVariantMap{} << "payment" << 0.0 << true;
    }
    void readEntry()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, type);
        QFETCH(double, amount);
        QFETCH(bool, stampedNow);
        // One day after start, so the "stored" row's time, 1000 microseconds before start, cannot
        // equal the current time by accident.
        m_clock.set(later(start, 86400000000));
        const QVariantMap read = VendorSettlementService::readEntry("e1", data, m_clock);
        QCOMPARE(read.value("id"), QVariant("e1"));
        QCOMPARE(read.value("type").toString(), type);
        QCOMPARE(read.value("amount").toDouble(), amount);
        QCOMPARE(read.value("note"), data.value("note"));
        // Checks both directions: a missing time must equal now and a stored one must not.
        QCOMPARE(read.value("createdAt").value<Timestamp>() == m_clock.now(), stampedNow);
    }

    void anUnacknowledgedVendorCountsAsQueuedAfterEightSeconds()
    {
        if (!onCloud())
            QSKIP("the demo engine acknowledges at once");
        // Cut before the write, so no acknowledgement can come and only the clock can finish the
        // task.
        m_store.cloud->link->cut();
        // The probe watches the task without blocking; awaiting it here would hang, as the clock
        // moves only when the test advances it.
        TaskProbe<void> created(vendors().createVendor(vendor("vendor_1", "Fresh Farms")));
        QVERIFY(!created.isDone());
        // One millisecond short of the limit: 7999 ms leaves the task open and the next
        // millisecond brings it to 8000.
        m_clock.advance(std::chrono::milliseconds(7999));
        QVERIFY(!created.isDone());
        m_clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(created.isDone());
        QVERIFY(!created.hasError());
        // The task ended without an error although the store has nothing: finished here means
        // queued, not saved in the cloud.
        QVERIFY(!stored("users/store1/vendors/vendor_1"));
        m_store.cloud->link->restore();
        // The queued write goes out by itself once the link is back; the test does not call the
        // service again.
        QTRY_VERIFY(stored("users/store1/vendors/vendor_1"));
    }

    void wastageNamingAnIngredientLowersItsStockInTheSameBatch()
    {
        awaitTask(ingredients().createIngredient(ingredient("ing_1", "Paneer", 10)));
        m_clock.advance(std::chrono::seconds(30));
        // The stock falls by the wasted quantity, 10 - 2.5 = 7.5, and updatedAt moves to the
        // current time, 30 seconds after the ingredient was created.
        awaitTask(wastage().logWastage(entry("wastage_1", m_clock.now(), "ing_1", 2.5)));
        const QVariantMap stock = *stored("users/store1/ingredients/ing_1");
        QCOMPARE(stock.value("currentStock").toDouble(), 7.5);
        QCOMPARE(stock.value("updatedAt").value<Timestamp>(), m_clock.now());
        QVERIFY(stored("users/store1/wastage/wastage_1"));
    }

    void wastageFromTheScreenLeavesStockAlone()
    {
        awaitTask(ingredients().createIngredient(ingredient("ing_1", "Paneer", 10)));
        // The entry and the ingredient are both called "Paneer", but no id is given, so the
        // default quantity of 1.5 is not taken off and the stock stays 10.
        awaitTask(wastage().logWastage(entry("wastage_1", start)));
        QCOMPARE(stored("users/store1/ingredients/ing_1")->value("currentStock").toDouble(), 10.0);
        QVERIFY(stored("users/store1/ingredients/ing_1")->value("updatedAt").isNull());
        const QVariantMap written = *stored("users/store1/wastage/wastage_1");
        QCOMPARE(written.value("ingredientId"), QVariant(QString()));
        QCOMPARE(written.value("status"), QVariant("active"));
        QVERIFY(written.contains("reversedAt") && written.value("reversedAt").isNull());
    }

    void wastageNamingAMissingIngredientStoresNothing()
    {
        // The entry and the stock change are one batch, so the failure on the missing ingredient
        // must also stop the entry from being stored.
        QVERIFY(!failureOf(wastage().logWastage(entry("wastage_1", start, "ing_missing"))).isEmpty());
        QVERIFY(!stored("users/store1/wastage/wastage_1"));
        // Looks through the client too: a refused entry must not linger in its local view. It may
        // take a moment to go, hence the poll.
        QTRY_COMPARE(awaitTask(db().collection("users/store1/wastage").get()).size(), 0);
    }

    void recentWastageListsTheFiftyLatest()
    {
        WriteBatch batch = db().batch();
        // Sixty entries one minute apart. With the newest fifty kept, newest first, the list runs
        // from number 59 down to 10.
        for (int i = 0; i < 60; ++i) {
            // Pads the number to two digits, so entry 5 becomes "wastage_05".
            const WastageModel w = entry(QString("wastage_%1").arg(i, 2, 10, QChar('0')),
                                         later(start, qint64(i) * 60000000));
            batch.set(db().doc("users/store1/wastage/" + w.id), w.toFirestore());
        }
        awaitTask(batch.commit());
        auto list = m_store.context->providers().watch<WastageProvider>();
        QTRY_VERIFY(list->hasValue());
        QCOMPARE(list->value().size(), 50);
        QCOMPARE(list->value().first().id, QString("wastage_59"));
        QCOMPARE(list->value().last().id, QString("wastage_10"));
    }

    void dateRangeIncludesBothEndsAndReversedEntries()
    {
        // One hour and two hours after start, in microseconds.
        const Timestamp from = later(start, 3600000000);
        const Timestamp to = later(start, 7200000000);
        WastageModel reversed = entry("wastage_end", to);
        reversed.status = WastageStatus::reversed;
        // The outer two entries miss the range by a single microsecond, while "wastage_start" and
        // "wastage_end" lie exactly on its ends. The reversed one sits on the upper end, so it
        // covers both rules at once.
        const QList<WastageModel> entries{entry("wastage_before", later(from, -1)), entry("wastage_start", from),
                                          entry("wastage_mid", later(from, 1000)), reversed,
                                          entry("wastage_after", later(to, 1))};
        for (const WastageModel& w : entries)
            seed("users/store1/wastage/" + w.id, w.toFirestore());
        Latest<QList<WastageModel>> range(wastage().wastageForDateRange(from, to), this);
        QTRY_VERIFY(range.value);
        QStringList ids;
        for (const WastageModel& w : *range.value)
            ids << w.id;
        // Sorted by id because this test checks which entries are in the range, not their order.
        ids.sort();
        QCOMPARE(ids, (QStringList{"wastage_end", "wastage_mid", "wastage_start"}));
    }

    void anUnacknowledgedWastageEntryCountsAsQueuedAfterEightSeconds()
    {
        if (!onCloud())
            QSKIP("the demo engine acknowledges at once");
        auto list = m_store.context->providers().watch<WastageProvider>();
        // The list must have loaded before the link is cut; afterwards only the local write can
        // change it.
        QTRY_VERIFY(list->hasValue());
        m_store.cloud->link->cut();
        TaskProbe<void> logged(wastage().logWastage(entry("wastage_1", start)));
        // The entry shows in the list at once from the local write, while the task is still
        // waiting for the store.
        QTRY_COMPARE(list->value().size(), 1);
        QVERIFY(!logged.isDone());
        m_clock.advance(std::chrono::seconds(8));
        QTRY_VERIFY(logged.isDone());
        QVERIFY(!logged.hasError());
        m_store.cloud->link->restore();
        QTRY_VERIFY(stored("users/store1/wastage/wastage_1"));
    }

    void withoutAStoreNothingIsReadOrWritten()
    {
        // Both the signed-in user and the chosen store are cleared, so that neither can supply an
        // active store.
        m_user.uid.reset();
        m_store.context->activeStore().setChosenStoreId(std::nullopt);
        const QString refusal = "No active store selected.";
        QCOMPARE(failureOf(ingredients().createIngredient(ingredient("ing_1", "Onion", 1))), refusal);
        QCOMPARE(failureOf(vendors().createVendor(vendor("vendor_1", "Fresh Farms"))), refusal);
        QCOMPARE(failureOf(settlements().recordPurchase("vendor_1", 10, std::nullopt)), refusal);
        QCOMPARE(failureOf(wastage().logWastage(entry("wastage_1", start))), refusal);
        // The providers have keys of their own, so they are emptied too; the vendor list must then
        // report the same refusal as the services, not an empty list.
        m_store.context->providers().setKeys({QString(), QString(), 0});
        auto list = m_store.context->providers().watch<VendorsProvider>();
        QTRY_VERIFY(list->hasError());
        QCOMPARE(list->errorText(), refusal);
    }

    void aMemberWithoutTheRightIsRefusedBeforeAnyWrite()
    {
        StoreMember member;
        member.uid = "member1";
        member.email = "m@shop.in";
        member.role = StoreRole::cashier;
        member.status = MemberStatus::active;
        member.permissionMode = PermissionMode::roleOnly;
        seed("users/store1/members/member1", member.toFirestore());
        // The vendor is created before the user changes, since the cashier is the one to be
        // refused.
        awaitTask(vendors().createVendor(vendor("vendor_1", "Fresh Farms")));
        m_user.uid = "member1";
        // Moves the providers' keys to the member along with the signed-in user.
        m_store.context->providers().setKeys({"store1", "member1", 0});
        QVERIFY(!failureOf(settlements().recordPurchase("vendor_1", 10, std::nullopt)).isEmpty());
        // A purchase writes an entry and a balance together, so both are checked: no settlement
        // and a balance still at 0.
        QCOMPARE(storedCount("users/store1/vendorSettlements"), qint64(0));
        QCOMPARE(stored("users/store1/vendors/vendor_1")->value("balance").toDouble(), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestStockServices)
#include "tst_stock_services.moc"
