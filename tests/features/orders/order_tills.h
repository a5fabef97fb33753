#pragma once
#include "app/app_context_parts.h"
#include "cloud_database.h"
#include "core/data/demo/local_demo_database.h"
#include "store/cloud_document_store.h"
#include "support/member_listing.h"
#include "support/clock_runs.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/test_link.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/orders/services/order_service.h"
#include "features/tables/services/table_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

enum class Engine { demo, cloud };
Q_DECLARE_METATYPE(Engine)

inline const QString storePath = QStringLiteral("users/store1/");

// The store every till of a test shares, on one clock: a store of record the tills reach over
// links of their own (cloud), or one in-memory database (demo).
class SharedStore
{
public:
    explicit SharedStore(Engine engine) : engine(engine)
    {
        if (engine == Engine::cloud)
            store = std::make_shared<CloudDocumentStore>(folder.path() + "/store.sqlite", clock);
        else
            demo = LocalDemoDatabase::create(clock);
    }

    FakeClock clock{Timestamp::fromMicroseconds(1797304564000000)};
    Engine engine;
    QTemporaryDir folder;
    std::shared_ptr<CloudDocumentStore> store;
    std::shared_ptr<LocalDemoDatabase> demo;
    // Cloud: where each till reaches the store of record, when not `store` itself (a store served
    // over the network, say), and the cloud functions the tills call. A served store answers in
    // real time, so the clock then keeps pace with it.
    std::function<std::shared_ptr<RemoteStore>()> reach;
    CloudFunctionHelper::Transport functions;

    // Run to their end on the shared clock.
    template <typename T>
    void finish(const TaskProbe<T>& probe)
    {
        if (reach)
            ClockRuns::finishAtPace(probe, clock);
        else
            ClockRuns::finish(probe, clock);
    }
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return ClockRuns::run(std::move(task), clock, bool(reach));
    }
};

// One till of "users/store1", signed in as its owner: the app's own context and services over
// a client with its own cache and link (cloud), or over the shared database (demo).
class Till
{
public:
    // `engine`: a scripted engine in place of the shared store's; `printing`: the platform's
    // printers, with the device's settings `stored`.
    Till(SharedStore& shared, const QString& name, std::shared_ptr<DatabaseEngine> engine = nullptr,
         PrintingPlatform printing = {}, QVariantMap stored = {})
        : m_shared(shared), m_device(std::move(stored))
    {
        if (!engine)
            engine = shared.demo;
        if (!engine && shared.engine == Engine::cloud) {
            link = std::make_shared<TestLink>(shared.reach ? shared.reach() : shared.store, shared.clock);
            cloud = CloudDatabase::open(shared.folder.path() + "/" + name + ".sqlite", link, shared.clock);
            engine = cloud;
        }
        AppContext::Parts parts{shared.clock, m_device, DeploymentSettings::load({}), std::move(engine), printing};
        parts.cloudFunctions = shared.functions;
        context = std::make_unique<AppContext>(std::move(parts));
        context->activeStore().setSignedInUserSource(&user);
        awaitTask(context->offlineStorage().initialize());
        awaitTask(context->connectivity().initialize(network));
        context->activeStore().setChosenStoreId(QStringLiteral("store1"));
        signIn(QStringLiteral("owner1"));
        AppContext::setCurrent(context.get());
    }

    // What the link still held for a slow line goes on now, so the calls waiting on it end
    // before the client does.
    ~Till()
    {
        if (link) {
            link->held().end();
            cutLink(false);
        }
        settle();
        if (AppContext::hasCurrent() && &AppContext::current() == context.get())
            AppContext::setCurrent(nullptr);
    }

    FakeSignedInUser user;
    FakeConnectivity network;
    std::shared_ptr<TestLink> link;
    std::shared_ptr<CloudDatabase> cloud;
    std::unique_ptr<AppContext> context;

    // `uid` signed in to "store1". The scope's keys are set here: its own key source reads the
    // app's sign-in, which tests stand in for with `user`.
    void signIn(const QString& uid)
    {
        user.uid = uid;
        ProviderScope& scope = context->providers();
        scope.setKeys({QStringLiteral("store1"), uid, scope.demoGeneration()});
    }

    Database db() const { return context->database().database(); }
    OrderService& orders() { return context->services().get<OrderService>(); }
    TableService& tables() { return context->services().get<TableService>(); }

    // A member record goes in with the member's store-list entry, as the member functions write it.
    void seed(const QString& path, const QVariantMap& data)
    {
        run(db().doc(storePath + path).set(data));
        if (const auto entry = storeListEntryFor(storePath + path, data))
            run(db().doc(entry->first).set(entry->second));
    }
    std::optional<QVariantMap> stored(const QString& path) { return run(db().doc(storePath + path).get()).data(); }

    void cutLink(bool cut)
    {
        if (!link)
            return;
        if (cut) {
            link->cut();
        } else {
            link->restore();
            cloud->reconnect();
        }
        network.change({cut ? ConnectivityResult::none : ConnectivityResult::wifi});
        QCoreApplication::processEvents();
    }

    // Run to their end on the shared clock.
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return m_shared.run(std::move(task));
    }

    // The text the task fails with; empty when it succeeds.
    template <typename T>
    QString failure(QCoro::Task<T> task)
    {
        TaskProbe<T> probe(std::move(task));
        m_shared.finish(probe);
        return probe.errorText();
    }

    // Every write of the till has reached the store of record.
    void settle() { run(db().waitForPendingWrites()); }

private:
    SharedStore& m_shared;
    MemoryKeyValueStore m_device;
};

// The store and the one till of a test that runs on both engines, each test afresh.
struct OneTillPerEngine
{
    std::unique_ptr<SharedStore> store;
    std::unique_ptr<Till> till;

    static void addEngines()
    {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("demo engine") << Engine::demo;
        QTest::newRow("cloud engine") << Engine::cloud;
    }

    void open(Engine engine);
    void close()
    {
        till.reset();
        store.reset();
    }
};

inline OrderItem line(const QString& productId, const QString& name, double price, qint64 quantity = 1,
                      OrderItemStatus status = OrderItemStatus::pending)
{
    OrderItem item;
    item.productId = productId;
    item.name = name;
    item.price = price;
    item.quantity = quantity;
    item.status = status;
    return item;
}

// The store's owner document and two tables, as every order test starts.
inline void seedStore(Till& till)
{
    till.run(till.db().doc(QStringLiteral("users/store1")).set({{"shopName", "Spice Route"}, {"ownerUid", "owner1"}}));
    till.seed("tables/t1", {{"number", qint64(1)}, {"capacity", qint64(4)}, {"floor", qint64(0)}, {"status", "available"}});
    till.seed("tables/t2", {{"number", qint64(2)}, {"capacity", qint64(2)}, {"floor", qint64(0)}, {"status", "available"}});
}

inline void OneTillPerEngine::open(Engine engine)
{
    store = std::make_unique<SharedStore>(engine);
    till = std::make_unique<Till>(*store, QStringLiteral("till"));
    seedStore(*till);
}

// The race of two tills' billing pages on one order, as the store of record leaves it: one bill
// printed with its stored number on both, the till that lost told the order was billed, and
// neither calling its bill queued.
inline void verifyOneBillOfTheRace(const QList<QVariantMap>& bills, const QSignalSpy& billedA, const QSignalSpy& billedB,
                                   qint64 orderNumber)
{
    QCOMPARE(bills.size(), 1);
    const qint64 number = bills.first().value("billNumber").toLongLong();
    QCOMPARE(billedA.at(0).at(0).value<BillModel>().billNumber, number);
    QCOMPARE(billedB.at(0).at(0).value<BillModel>().billNumber, number);
    const QString billed = QStringLiteral("Order #%1 is already billed.").arg(orderNumber);
    const QString noteA = billedA.at(0).at(1).toString();
    const QString noteB = billedB.at(0).at(1).toString();
    QVERIFY2(noteA.startsWith(billed) != noteB.startsWith(billed), qPrintable(noteA + " | " + noteB));
    QVERIFY2(noteA.isEmpty() || noteA.startsWith(billed), qPrintable(noteA));
    QVERIFY2(noteB.isEmpty() || noteB.startsWith(billed), qPrintable(noteB));
}
