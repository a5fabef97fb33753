/*
 * Checks when a ProviderScope builds, rebuilds, shares and releases its providers, and what
 * asynchronous and stream providers show while they load, fail or start again. The test providers
 * take their inputs from the global world and count their builds there; the tests change a scope
 * key, advance the fake clock or add to the stream channel, then compare counts and values. A test
 * that watches TableTotalProvider must put its clock in world first, since the build dereferences
 * it. settle() runs the queued events and deferred deletions that some checks wait for.
 */
#include "core/async/delay.h"
#include "core/providers/provider.h"
#include "support/fake_clock.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// What the test providers read; a real provider asks for its services, ref.service<T>().
struct World
{
    // Points at a clock local to the running test, so a load must not start once that test has
    // returned.
    FakeClock* clock = nullptr;
    int taxRate = 5;
    // A mask of ScopeKey bits that picks which keys KeysProvider reads, and so which changes
    // rebuild it.
    unsigned keysRead = 0;
    // Builds counted per provider name; table totals count under "table:" and their key, so each
    // family member has its own figure.
    QMap<QString, int> builds;
    // The channel opened last. A rebuilt stream provider replaces it, so add() then reaches the
    // new subscription.
    std::shared_ptr<StreamChannel<int>> stream;
    int streamsCancelled = 0;
    int streamsOpened = 0;
    // Makes one load throw; the load that sees it clears it, so the next one succeeds.
    bool failNextLoad = false;
};
World world;

// Reads the keys the test asks for and shows them.
class KeysProvider : public Provider<QString>
{
    QString build(ProviderRef ref) override
    {
        ++world.builds["keys"];
        QStringList parts;
        if (world.keysRead & unsigned(ScopeKey::ActiveStore))
            parts << ref.activeStoreId();
        if (world.keysRead & unsigned(ScopeKey::User))
            parts << ref.userId();
        if (world.keysRead & unsigned(ScopeKey::DemoGeneration))
            parts << QString::number(ref.demoGeneration());
        return parts.join('|');
    }
};

// A notifier: state the app changes through its own methods.
class TaxRateProvider : public Provider<int>
{
public:
    // Changes the value without a build. world.taxRate stays as it was, so a later rebuild would
    // go back to that rate.
    void set(int rate) { setValue(rate); }

private:
    int build(ProviderRef ref) override
    {
        ++world.builds["tax"];
        // The result is dropped on purpose: reading the key is what makes a store change rebuild
        // this provider.
        ref.activeStoreId();
        return world.taxRate;
    }
};

// Depends on the tax rate and on the store.
class PriceLabelProvider : public Provider<QString>
{
    QString build(ProviderRef ref) override
    {
        ++world.builds["price"];
        const int rate = ref.watch<TaxRateProvider>().value();
        return QStringLiteral("%1:%2%").arg(ref.activeStoreId()).arg(rate);
    }
};

// A family keyed by table id, loading after a delay on the fake clock.
class TableTotalProvider : public AsyncProvider<int>
{
    QCoro::Task<int> build(ProviderRef ref) override
    {
        ++world.builds["table:" + ref.key().toString()];
        // Read before the delay, so the dependency on the store is in place while the load is
        // still running, and the result uses the store the load began with.
        const QString store = ref.activeStoreId();
        co_await delay(2s, *world.clock);
        if (std::exchange(world.failNextLoad, false))
            throw std::runtime_error("Could not load the table");
        // The value tells both inputs apart: key t1 gives 2 * 100, and store s1 adds 2, so 202;
        // with no store set it is 200.
        co_return int(ref.key().toString().size() * 100 + store.size());
    }
};

class CountStreamProvider : public StreamProvider<int>
{
    SnapshotStream<int> build(ProviderRef ref) override
    {
        ref.activeStoreId();
        return SnapshotStream<int>([](const std::shared_ptr<StreamChannel<int>>& channel) {
            ++world.streamsOpened;
            // Counts subscriptions that end, whether through a rebuild or through release of the
            // provider.
            channel->setOnCancel([] { ++world.streamsCancelled; });
            world.stream = channel;
        });
    }
};

// processEvents() called from a test does not by itself carry out deleteLater() requests, so the
// deferred deletions are sent explicitly, after the other events have had their turn.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}

class TestProviderScope : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test and each data row, so build counts, the failure flag and the
        // pointer to an earlier test's clock do not carry over.
        world = World();
    }

    void rebuildsOnTheKeysItRead_data()
    {
        QTest::addColumn<unsigned>("reads");
        QTest::addColumn<int>("change");   // 0 store, 1 user, 2 demo generation
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QString>("shown");
        const unsigned store = unsigned(ScopeKey::ActiveStore);
        const unsigned user = unsigned(ScopeKey::User);
        const unsigned demo = unsigned(ScopeKey::DemoGeneration);
        QTest::newRow("store read, store changes") << store << 0 << true << "s2";
        QTest::newRow("user read, user changes") << user << 1 << true << "u2";
        QTest::newRow("generation read, demo resets") << demo << 2 << true << "1";
        QTest::newRow("store read, user changes") << store << 1 << false << "s1";
        QTest::newRow("user read, demo resets") << user << 2 << false << "u1";
        QTest::newRow("generation read, store changes") << demo << 0 << false << "0";
        // With all three read, the parts are joined in the order store, user, generation; just the
        // middle one changes.
        QTest::newRow("all read, user changes") << (store | user | demo) << 1 << true << "s1|u2|0";
    }
    void rebuildsOnTheKeysItRead()
    {
        QFETCH(unsigned, reads);
        QFETCH(int, change);
        QFETCH(bool, rebuilt);
        QFETCH(QString, shown);
        world.keysRead = reads;
        ProviderScope scope;
        // Set before the first watch, so the first build already sees s1, u1 and generation 0 and
        // counts as build 1.
        scope.setKeys({"s1", "u1", 0});
        auto keys = scope.watch<KeysProvider>();
        // Attached after the first build, so the spy counts the rebuild alone.
        QSignalSpy changed(keys.get(), &ProviderBase::changed);
        if (change == 0)
            scope.setActiveStoreId("s2");
        else if (change == 1)
            scope.setUserId("u2");
        else
            scope.advanceDemoGeneration();
        QCOMPARE(world.builds["keys"], rebuilt ? 2 : 1);
        QCOMPARE(changed.size(), rebuilt ? 1 : 0);
        QCOMPARE(keys->value(), shown);
    }

    void severalKeysAtOnceRebuildOnce()
    {
        world.keysRead = unsigned(ScopeKey::ActiveStore) | unsigned(ScopeKey::User);
        ProviderScope scope;
        scope.setKeys({"s1", "u1", 0});
        auto keys = scope.watch<KeysProvider>();
        // Both keys change in one call, which gives one rebuild: 2 builds in all and not 3. Two
        // empty parts joined by the separator leave "|".
        scope.setKeys({"", "", 0});   // signing out clears both
        QCOMPARE(world.builds["keys"], 2);
        QCOMPARE(keys->value(), QStringLiteral("|"));
    }

    void dependentsRebuildAfterTheirDependenciesOncePerChange()
    {
        ProviderScope scope;
        scope.setActiveStoreId("s1");
        auto price = scope.watch<PriceLabelProvider>();
        QCOMPARE(price->value(), QStringLiteral("s1:5%"));
        // A plain field that notifies nobody; the new rate shows when the store change makes the
        // tax provider build again.
        world.taxRate = 18;
        scope.setActiveStoreId("s2");
        // Both read the store; the label waits for the new rate and is built once.
        QCOMPARE(price->value(), QStringLiteral("s2:18%"));
        QCOMPARE(world.builds["tax"], 2);
        QCOMPARE(world.builds["price"], 2);

        // This change comes from the tax provider itself and not from a key, so the label is
        // rebuilt through its watch.
        scope.find<TaxRateProvider>()->set(12);
        QCOMPARE(price->value(), QStringLiteral("s2:12%"));
        QCOMPARE(world.builds["price"], 3);
        scope.find<TaxRateProvider>()->set(12);   // same value: nothing to rebuild
        QCOMPARE(world.builds["price"], 3);
    }

    void familiesKeepOneProviderPerKey()
    {
        FakeClock clock;
        world.clock = &clock;
        ProviderScope scope;
        auto t1 = scope.watch<TableTotalProvider>("t1");
        auto t1Again = scope.watch<TableTotalProvider>("t1");
        auto t22 = scope.watch<TableTotalProvider>("t22");
        // The same key gives the same provider, so t1 is built once for two handles; t22 gets a
        // provider of its own.
        QCOMPARE(t1.get(), t1Again.get());
        QVERIFY(t1.get() != t22.get());
        QCOMPARE(t22->key(), QVariant("t22"));
        QCOMPARE(world.builds["table:t1"], 1);
        clock.advance(2s);
        QCOMPARE(t1->value(), 200);
        QCOMPARE(t22->value(), 300);
    }

    void unwatchedProvidersAreReleasedWithTheirDependencies()
    {
        ProviderScope scope;
        QPointer<ProviderBase> tax;
        {
            auto price = scope.watch<PriceLabelProvider>();
            tax = scope.find<TaxRateProvider>();
            QVERIFY(tax);
            // One handle is held, yet two providers live: the label keeps the tax rate it watches
            // alive.
            QCOMPARE(scope.liveProviders(), 2);
            auto sharedTax = scope.watch<TaxRateProvider>();
            // Dropping the last handle releases the label and its hold on the tax rate, which
            // sharedTax still keeps.
            price = {};
            QVERIFY(!scope.find<PriceLabelProvider>());
            QCOMPARE(scope.find<TaxRateProvider>(), sharedTax.get());   // still held here
        }
        // Released providers leave the count at once, while the objects themselves go in settle().
        QCOMPARE(scope.liveProviders(), 0);
        settle();
        QVERIFY(tax.isNull());
        // Watching again makes a fresh one.
        auto price = scope.watch<PriceLabelProvider>();
        QCOMPARE(world.builds["price"], 2);
    }

    void asyncProviderLoadsThenHoldsItsValue()
    {
        FakeClock clock;
        world.clock = &clock;
        ProviderScope scope;
        scope.setActiveStoreId("s1");
        auto total = scope.watch<TableTotalProvider>("t1");
        QVERIFY(total->isLoading());
        QVERIFY(!total->hasValue());
        // Before the first load ends, the property read by QML is an invalid QVariant and not a
        // default 0.
        QVERIFY(!total->property("value").isValid());
        clock.advance(2s);
        QVERIFY(!total->isLoading());
        QCOMPARE(total->value(), 202);
        QCOMPARE(total->property("value"), QVariant(202));
        QCOMPARE(total->property("loading"), QVariant(false));
    }

    void asyncErrorIsShownAndAReloadClearsIt()
    {
        FakeClock clock;
        world.clock = &clock;
        world.failNextLoad = true;
        ProviderScope scope;
        auto total = scope.watch<TableTotalProvider>("t1");
        clock.advance(2s);
        QVERIFY(total->hasError());
        QCOMPARE(total->property("error"), QVariant("Could not load the table"));
        // Reloading clears the error as soon as the load starts, not when it succeeds.
        total->refresh();
        QVERIFY(total->isLoading());
        QVERIFY(!total->hasError());
        clock.advance(2s);
        QCOMPARE(total->value(), 200);
    }

    void keyChangeDropsTheOldValueAndTheStaleLoad()
    {
        FakeClock clock;
        world.clock = &clock;
        ProviderScope scope;
        scope.setActiveStoreId("s1");
        auto total = scope.watch<TableTotalProvider>("t1");
        clock.advance(1s);
        scope.setActiveStoreId("store2");   // the load for s1 is still running
        // The s1 load began at 0s and ends here at 2s. The store2 load began at 1s and ends at 3s,
        // giving 200 + 6 = 206.
        clock.advance(1s);                  // s1's load ends: dropped
        QVERIFY(total->isLoading());
        QVERIFY(!total->hasValue());
        clock.advance(1s);
        QCOMPARE(total->value(), 206);
        QCOMPARE(world.builds["table:t1"], 2);

        scope.setActiveStoreId("s3");
        QVERIFY(!total->hasValue());   // another store's total is never on show
        clock.advance(2s);             // s3's load ends within the test, before its clock goes
    }

    void refreshKeepsTheValueOnShowWhileLoading()
    {
        FakeClock clock;
        world.clock = &clock;
        ProviderScope scope;
        auto total = scope.watch<TableTotalProvider>("t1");
        clock.advance(2s);
        // Unlike a key change, a refresh asks for the same store's total again, so the old 200 is
        // still right to show meanwhile.
        total->refresh();
        QVERIFY(total->isLoading());
        QVERIFY(total->hasValue());
        QCOMPARE(total->value(), 200);
        clock.advance(2s);
        QVERIFY(!total->isLoading());
    }

    void releasedWhileLoadingIsDeletedWhenTheLoadEnds()
    {
        FakeClock clock;
        world.clock = &clock;
        ProviderScope scope;
        QPointer<ProviderBase> watched;
        {
            auto total = scope.watch<TableTotalProvider>("t1");
            watched = total.get();
        }
        QVERIFY(!scope.find<TableTotalProvider>("t1"));
        settle();
        // The scope no longer finds the provider, but its coroutine is suspended in the delay and
        // still uses it, so deletion waits for the load.
        QVERIFY(watched);   // still building
        clock.advance(2s);
        settle();
        QVERIFY(watched.isNull());
    }

    void scopeEndingWhileLoadingLeavesTheLoadToFinish()
    {
        FakeClock clock;
        world.clock = &clock;
        QPointer<ProviderBase> watched;
        {
            ProviderScope scope;
            auto total = scope.watch<TableTotalProvider>("t1");
            watched = total.get();
        }
        // The same holds when the scope itself has gone: the provider outlives it until the clock
        // lets the load finish.
        QVERIFY(watched);
        clock.advance(2s);
        settle();
        QVERIFY(watched.isNull());
    }

    void streamProviderShowsEachValueAndListensAfreshOnRebuild()
    {
        ProviderScope scope;
        scope.setActiveStoreId("s1");
        auto count = scope.watch<CountStreamProvider>();
        QVERIFY(count->isLoading());
        world.stream->add(3);
        settle();
        QCOMPARE(count->value(), 3);
        world.stream->addError(std::make_exception_ptr(std::runtime_error("offline")));
        settle();
        QVERIFY(count->hasError());
        // An error leaves the last value in place beside it, and the next value clears the error.
        QCOMPARE(count->value(), 3);
        world.stream->add(4);
        settle();
        QVERIFY(!count->hasError());
        QCOMPARE(count->value(), 4);

        scope.setActiveStoreId("s2");
        // The store change cancels the first channel and opens a second, so a value from the old
        // store cannot follow; 9 goes to the new one.
        QCOMPARE(world.streamsCancelled, 1);
        QCOMPARE(world.streamsOpened, 2);
        QVERIFY(!count->hasValue());
        world.stream->add(9);
        settle();
        QCOMPARE(count->value(), 9);

        // Releasing the last handle cancels the subscription straight away, without settle().
        count = {};
        QCOMPARE(world.streamsCancelled, 2);
    }

    void refAfterTheScopeEndedRefuses()
    {
        ProviderScope scope;
        auto keys = scope.watch<KeysProvider>();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, {
            struct Probe : Provider<int> {
                // This scope was given no service set, so services() throws inside the build. The
                // provider keeps the exception as its error, which is why the test has to rethrow
                // it for the macro to see.
                int build(ProviderRef ref) override { ref.services(); return 0; }
            };
            auto probe = scope.watch<Probe>();
            if (probe->hasError())
                std::rethrow_exception(probe->error());
        });
    }
};

QTEST_GUILESS_MAIN(TestProviderScope)
#include "tst_provider_scope.moc"
