#pragma once
#include "cart_lines.h"
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "core/data/demo/local_demo_database.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/checkout_service.h"
#include "features/billing/services/offline_bill_book.h"
#include "features/billing/services/payment_link_service.h"
#include "features/billing/screens/payment_modal_model.h"
#include "core/services/printing/esc_pos_builder.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "support/member_listing.h"
#include "support/clock_runs.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

enum class Engine { demo, cloud };
// How the cloud engine's link behaves during the sale.
enum class Link { up, cut, slow, losesAnswer };

inline const QString store = QStringLiteral("users/store1/");
inline constexpr qint64 counterBefore = 1200;

// One till of "users/store1", signed in as its owner, on the chosen engine: the app's own
// context, data layer and bill book; for the cloud engine a client with its cache and a test
// link to the store of record.
class Till
{
public:
    FakeClock clock{Timestamp::fromMicroseconds(1797304564000000)};

private:
    QTemporaryDir m_folder;
    MemoryKeyValueStore m_device;
    std::unique_ptr<CloudTestSetup> m_cloud;
    std::shared_ptr<DatabaseEngine> m_database;

public:
    // `functions` answers the cloud functions the till calls; none: every call fails.
    explicit Till(Engine engine, DeploymentSettings deployment = DeploymentSettings::load({}),
                  CloudFunctionHelper::Transport functions = {})
    {
        if (engine == Engine::cloud) {
            m_cloud = std::make_unique<CloudTestSetup>(clock, m_folder.path());
            m_database = m_cloud->database;
        } else {
            m_database = LocalDemoDatabase::create(clock);
        }
        AppContext::Parts parts{clock, m_device, std::move(deployment), m_database};
        parts.cloudFunctions = std::move(functions);
        context = std::make_unique<AppContext>(std::move(parts));
        context->activeStore().setSignedInUserSource(&user);
        awaitTask(context->offlineStorage().initialize());
        awaitTask(context->connectivity().initialize(network));
        user.uid = QStringLiteral("owner1");
        context->activeStore().setChosenStoreId(QStringLiteral("store1"));
        seed("users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "owner1"}});
        seed(store + "counters/billing", {{"billNumber", counterBefore}});
        seed(store + "products/A", {{"name", "Item A"}, {"price", 50.0}, {"stock", qint64(10)}});
        seed(store + "products/B", {{"name", "Item B"}, {"price", 30.0}, {"stock", qint64(10)}});
        seed(store + "customers/g1", {{"name", "Gita"}, {"phone", "9800000001"}, {"balance", 0.0}});
    }

    ~Till()
    {
        if (m_cloud)
            setLink(Link::up);
        settle();
    }

    FakeSignedInUser user;
    FakeConnectivity network;
    std::unique_ptr<AppContext> context;

    Database db() const { return Database(m_database); }
    CartNotifier& cart() { return context->services().get<CartNotifier>(); }
    // A member record goes in with the member's store-list entry, as the member functions write it.
    void seed(const QString& path, const QVariantMap& data)
    {
        awaitTask(db().doc(path).set(data));
        if (const auto entry = storeListEntryFor(path, data))
            awaitTask(db().doc(entry->first).set(entry->second));
    }

    void setLink(Link link)
    {
        if (!m_cloud)
            return;
        m_cloud->link->setDelay(link == Link::slow ? std::chrono::seconds(20) : std::chrono::seconds(0));
        if (link == Link::losesAnswer)
            m_cloud->link->dropAcknowledgements(1);
        const bool cut = link == Link::cut;
        if (cut) {
            m_cloud->link->cut();
        } else {
            m_cloud->link->restore();
            m_cloud->database->reconnect();
        }
        network.change({cut ? ConnectivityResult::none : ConnectivityResult::wifi});
        QCoreApplication::processEvents();   // the status reaches the data layer
    }

    template <typename T>
    void finish(const TaskProbe<T>& probe)
    {
        ClockRuns::finish(probe, clock);
    }

    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return ClockRuns::run(std::move(task), clock);
    }

    // Every write of the till has reached the store of record.
    void settle() { run(db().waitForPendingWrites()); }

    // A document as the store of record holds it.
    std::optional<QVariantMap> stored(const QString& path)
    {
        if (!m_cloud)
            return awaitTask(db().doc(path).get()).data();
        const std::optional<StoredDocument> document = awaitTask(m_cloud->store->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    QList<DocumentSnapshot> storedAll(const QString& collection) { return run(db().collection(collection).get()).docs(); }
    qint64 storedStock(const QString& id) { return stored(store + "products/" + id).value_or(QVariantMap()).value("stock").toLongLong(); }

};


Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(Link)
