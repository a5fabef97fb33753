/*
 * Passes one order between two tills that share a live store and checks both directions.
 * LiveStoreApp runs the real program with its kitchen page open, while a separate AppContext plays
 * the second till and places the order. The order must appear in the kitchen, and a tap on it
 * there must change what the second till reads. The kitchen has to be empty beforehand, so the
 * line that turns up can only be this order's.
 */
#include "live_store_app.h"

#include "app/app_context_parts.h"
#include "cloud_database.h"
#include "support/fake_signed_in_user.h"
#include "support/test_link.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "features/orders/services/order_service.h"

#include <QQuickItem>
#include <QTest>

// The running program's kitchen display on a live store: an order a second till places shows
// on "/kitchen", and a tap on its line there reaches that till.
class LiveKitchenTest : public QObject
{
    Q_OBJECT

private slots:
    void aSecondTillsOrderIsCookedOnTheProgramsKitchen()
    {
        LiveStoreApp live;
        QVERIFY(live.start());
        live.app().router().go(QStringLiteral("/kitchen"));
        // The first lookup guards the second: until the item exists, isVisible is not called on a
        // null pointer.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(live.app().view(), QStringLiteral("allCaughtUp"))
                                     && findItem(live.app().view(), QStringLiteral("allCaughtUp"))->isVisible(),
                                 20000);

        // The second till: a client of its own over a link of its own to the same store.
        QTemporaryDir folder;
        // The second till shares only the store with the program. Its link, cache file and
        // settings are its own, so a change can reach it only through that store.
        auto link = std::make_shared<TestLink>(live.sharedStore(), Clock::system());
        std::shared_ptr<CloudDatabase> client = CloudDatabase::open(folder.path() + "/cache.sqlite", link, Clock::system());
        MemoryKeyValueStore device;
        AppContext other(AppContext::Parts{Clock::system(), device, DeploymentSettings::load({}), client});
        FakeSignedInUser user;
        user.uid = LiveStoreApp::ownerUid;
        other.activeStore().setSignedInUserSource(&user);
        other.activeStore().setChosenStoreId(LiveStoreApp::ownerUid);
        awaitTask(other.offlineStorage().initialize());
        OrderItem dal;
        dal.productId = QStringLiteral("p1");
        dal.name = QStringLiteral("Dal Makhani");
        dal.price = 180.0;
        OrderRequest request;
        request.items = {dal};
        request.orderType = OrderType::takeaway;
        // The returned order is kept for its id, which the checks after the tap use to read it
        // again.
        const OrderModel order = awaitTask(other.services().get<OrderService>().createOrder(request));

        QQuickItem* tapped = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tapped = findItem(live.app().view(), QStringLiteral("kitchenLine"))) != nullptr, 20000);
        // The line can exist before it is visible, so the two are awaited separately and the tap
        // comes last.
        QTRY_VERIFY_WITH_TIMEOUT(tapped->isVisible(), 5000);
        QMetaObject::invokeMethod(tapped, "clicked");
        // Each retry fetches the order anew through the second till's service. Index 0 is the
        // single dish ordered above.
        QTRY_VERIFY_WITH_TIMEOUT(awaitTask(other.services().get<OrderService>().getOrder(order.id))->items.at(0).status
                                     == OrderItemStatus::preparing,
                                 20000);
        // There is no waiting here: once the line reads as preparing, the order as a whole must as
        // well, so both statuses have to arrive together.
        QCOMPARE(awaitTask(other.services().get<OrderService>().getOrder(order.id))->status, OrderStatus::preparing);
    }
};

QTEST_MAIN(LiveKitchenTest)
#include "tst_live_kitchen.moc"
