#pragma once
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/values.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/offline_storage_service.h"
#include "core/platform/key_value_store.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/database_test_support.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"

#include <QTest>
#include <memory>

// An engine the storage tests run on: how to open one store of record and a client of it per
// till, and, where the engine has a link, how to cut and restore a till's link.
struct StorageEngine
{
    QString name;
    // A fresh, empty store; each call of `client` is one more device on it.
    std::function<void(FakeClock&)> openStore;
    std::function<std::shared_ptr<DatabaseEngine>()> client;
    // Empty for an engine without a link: the till then only reports itself offline.
    std::function<void(const std::shared_ptr<DatabaseEngine>&, bool up)> setLinkUp;
    // Empty for an engine without a link: how long every call, and each commit besides, takes.
    std::function<void(const std::shared_ptr<DatabaseEngine>&, std::chrono::milliseconds travel,
                       std::chrono::milliseconds commit)>
        setLinkDelays = {};
};

inline StorageEngine demoStorageEngine()
{
    auto shared = std::make_shared<std::shared_ptr<LocalDemoDatabase>>();
    return {
        QStringLiteral("demo engine"),
        [shared](FakeClock& clock) { *shared = LocalDemoDatabase::create(clock); },
        [shared] { return std::static_pointer_cast<DatabaseEngine>(*shared); },
        {},
    };
}

// One device of a store: its own key-value store, data layer, connectivity, sync status and
// usage counts, as the composition root wires them.
struct Till
{
    FakeClock& clock;
    const StorageEngine& engine;
    std::shared_ptr<DatabaseEngine> client;
    MemoryKeyValueStore device;
    AppDatabase appDatabase;
    ActiveStoreManager activeStore;
    FakeConnectivity network;
    ConnectivityService connectivity;
    SyncStatusService syncStatus;
    int reads = 0;
    int writes = 0;
    int deletes = 0;
    QList<std::pair<QString, PermissionAction>> guardChecks;
    QString guardRefusal;   // non-empty: the guard refuses with it
    OfflineStorageService service;

    Till(FakeClock& c, const StorageEngine& e, QVariantMap stored = {})
        : clock(c), engine(e), client(e.client()), device(std::move(stored)), appDatabase(c, client),
          activeStore(appDatabase), syncStatus(c), service(device, c, appDatabase, activeStore)
    {
        activeStore.setChosenStoreId(QStringLiteral("s1"));
        run(connectivity.initialize(network));
        service.setUsageCounters({[this] { ++reads; }, [this] { ++writes; }, [this] { ++deletes; }});
        OfflineStorageService::Collaborators collaborators;
        collaborators.connectivity = &connectivity;
        collaborators.syncStatus = &syncStatus;
        collaborators.requireAction = [this](const QString& route, PermissionAction action) -> QCoro::Task<> {
            guardChecks.append({route, action});
            if (!guardRefusal.isEmpty())
                throw std::runtime_error(guardRefusal.toStdString());
            co_return;
        };
        service.setCollaborators(std::move(collaborators));
    }

    ~Till()
    {
        // Queued writes end before their engine goes.
        if (!engine.setLinkUp)
            settleEvents(db());
    }

    Database db() const { return appDatabase.database(); }
    QString basePath() const { return activeStore.basePath(); }
    void leaveStore() { activeStore.setChosenStoreId(std::nullopt); }
    void returnToStore() { activeStore.setChosenStoreId(QStringLiteral("s1")); }

    // The network goes or comes back; a linked engine's link goes with it.
    void setOffline(bool offline)
    {
        if (engine.setLinkUp)
            engine.setLinkUp(client, !offline);
        network.change({offline ? ConnectivityResult::none : ConnectivityResult::wifi});
        QCoreApplication::processEvents();   // the status broadcast reaches its listeners
    }

    // Runs the task to its end, moving the fake clock only when asked to.
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        TaskProbe<T> probe(std::move(task));
        if (!QTest::qWaitFor([&] { return probe.isDone(); }, 5000))
            qFatal("task did not finish");
        if (probe.hasError())
            throw std::runtime_error(probe.errorText().toStdString());
        if constexpr (!std::is_void_v<T>)
            return probe.value();
    }

    QString errorOf(QCoro::Task<> task)
    {
        try {
            run(std::move(task));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // An engine without a link has no cache of its own: its writes apply on a later turn of
    // the event loop, so a look at "what the till shows" waits for them. A linked engine's
    // cache has them at once.
    void settleLocal()
    {
        if (!engine.setLinkUp)
            run(db().waitForPendingWrites());
    }

    void put(const QString& relativePath, const QVariantMap& data) { run(db().doc(basePath() + "/" + relativePath).set(data)); }
    std::optional<QVariantMap> read(const QString& relativePath)
    {
        settleLocal();
        return run(db().doc(basePath() + "/" + relativePath).get()).data();
    }
    QList<DocumentSnapshot> readAll(const QString& collection)
    {
        settleLocal();
        return run(db().collection(basePath() + "/" + collection).get()).docs();
    }
    QString mirrorKey() const { return OfflineStorageService::billCounterMirrorKey(basePath()); }
    std::optional<qint64> mirror() const { return device.integer(mirrorKey()); }
    std::optional<qint64> counter()
    {
        const auto data = read("counters/billing");
        if (!data || !data->contains("billNumber"))
            return std::nullopt;
        return data->value("billNumber").toLongLong();
    }
};

// The rows of a test that runs once online and once offline (column "offline").
inline void onlineAndOfflineRows()
{
    QTest::addColumn<bool>("offline");
    QTest::newRow("online") << false;
    QTest::newRow("offline") << true;
}

// What a stream delivers first to a new listener; empty when nothing came.
template <typename T>
QList<T> firstValue(const SnapshotStream<T>& stream)
{
    SnapshotRecorder<T> recorder(stream);
    if (!recorder.waitForValues(1))
        return {};
    return recorder.values();
}

// A bill as the checkout builds it.
inline BillModel sampleBill(const QString& id, const QDateTime& createdAt, double total = 100,
                            PaymentMethod method = PaymentMethod::cash)
{
    BillModel bill;
    bill.id = id;
    bill.billNumber = 1001;
    bill.total = total;
    bill.subtotal = total;
    bill.paymentMethod = method;
    bill.createdAt = Timestamp::fromDateTime(createdAt);
    bill.date = createdAt.toString("yyyy-MM-dd");
    CartItem item;
    item.productId = "p1";
    item.name = "Masala Dosa";
    item.price = total;
    bill.items = {item};
    return bill;
}
