// The kitchen display with 200 open orders of 5 lines, on the cloud engine (two tills, each a
// client with its own cache and link to one store of record) and on the demo engine (two tills
// over one in-memory database): a line changed on till A until till B's kitchen view-model shows
// it (p50, p99), beside the same change reaching a bare listener of the kitchen's query on B
// (the floor); and the first load of the 200 cards, beside that query's first snapshot decoded
// alone. Goal: within twice the floor.
#include "app/app_context_parts.h"
#include "cloud_database.h"
#include "core/data/demo/local_demo_database.h"
#include "features/kitchen/screens/kitchen_display_screen_model.h"
#include "models/read_record.h"
#include "signed_in_till.h"
#include "store/cloud_document_store.h"
#include "support/database_test_support.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/test_link.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "features/orders/services/order_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int orderCount = 200;
constexpr int linesPerOrder = 5;
// Must not exceed orderCount: each change takes the next order by number and moves its first line
// to preparing, so no order is used twice within a run.
constexpr int changes = 60;
const QString store = QStringLiteral("store1");
const QString base = QStringLiteral("users/store1/");

// Takes the sorted sample at share times the size, capped at the last. With 60 changes p50 is
// index 30 and p99 is index 59, the slowest change. The list must not be empty.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[at];
}

// One till signed in as the store's owner over the engine it is given.
struct Till : SignedInTill
{
    // Both tills of a run sign in as the same owner of the same store, so they differ only in the
    // engine passed in.
    explicit Till(std::shared_ptr<DatabaseEngine> engine)
        : SignedInTill(Clock::system(), std::move(engine), QStringLiteral("owner1"), store)
    {
    }

    Database db() { return context.database().database(); }
    OrderService& orders() { return context.services().get<OrderService>(); }
};

// Writes the store's profile, then all the orders in one batch. No order status is set here, so
// the model's default has to be one the kitchen query asks for (placed or preparing); otherwise
// the waits for 200 orders in measure would time out.
void seed(Till& till)
{
    const Database db = till.db();
    awaitTask(db.doc(QStringLiteral("users/store1")).set({{"shopName", "Bench"}, {"ownerUid", "owner1"}}));
    const qint64 now = Clock::system().now().microsecondsSinceEpoch();
    WriteBatch batch = db.batch();
    for (int n = 0; n < orderCount; ++n) {
        OrderModel order;
        order.id = QStringLiteral("order_%1").arg(n, 4, 10, QLatin1Char('0'));
        order.orderNumber = 10000 + n;
        order.tableName = QStringLiteral("Table %1").arg(n % 30 + 1);
        // Orders are spaced a minute apart, in microseconds: order 0 is 200 minutes old and order
        // 199 is one minute old, so no two share a creation time.
        order.createdAt = Timestamp::fromMicroseconds(now - (orderCount - n) * 60'000'000LL);
        order.updatedAt = order.createdAt;
        for (int l = 0; l < linesPerOrder; ++l) {
            OrderItem item;
            item.productId = QStringLiteral("p%1").arg(l);
            item.name = QStringLiteral("Dish %1").arg(l);
            item.price = 100.0 + l;
            item.quantity = 1 + l % 3;
            order.items.append(item);
        }
        batch.set(db.doc(base + "orders/" + order.id), order.toFirestore());
    }
    awaitTask(batch.commit());
}

// Runs the event loop between checks and returns false once limitMs has passed. done() is called
// again on every turn, so it must be cheap, and it may record what it sees, as the change loop in
// measure does.
bool waitUntil(const std::function<bool()>& done, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Both engines go through the same steps: seed from A, time the bare query and then the kitchen
// model on B, and then time single changes from A to B. If a first load never reaches 200 orders,
// it prints that and returns without figures, and main carries on with the next engine.
void measure(const char* engineName, Till& a, Till& b)
{
    seed(a);
    // Lets A's writes finish first, so that B's first load is not timed while the seeding is still
    // on its way.
    awaitTask(a.db().waitForPendingWrites());

    // The floor of the first load: the kitchen's query on B, its first snapshot decoded alone.
    const Query kitchenQuery = b.orders().orders().where(FieldPath(QStringLiteral("status")), FilterOperator::WhereIn,
                                                          QVariantList{QStringLiteral("placed"), QStringLiteral("preparing")});
    QElapsedTimer timer;
    timer.start();
    qsizetype decoded = 0;
    StreamSubscription bare = kitchenQuery.snapshots().listen(nullptr, [&](const QuerySnapshot& snapshot) {
        // Decodes only until a snapshot has given records. An empty first snapshot leaves decoded
        // at 0 and the next one is tried; later snapshots add no decoding to the floor.
        if (decoded == 0)
            decoded = readRecords<OrderModel>(snapshot).size();
    });
    if (!waitUntil([&] { return decoded == orderCount; })) {
        std::printf("%s: the query never gave %d orders\n", engineName, orderCount);
        return;
    }
    const double floorLoad = timer.nsecsElapsed() / 1e6;
    // Cancelled before the kitchen model is timed, so this listener's callbacks take no time from
    // the model's load on the same thread.
    bare.cancel();

    // Restarted before the constructor, so building the model counts towards its first load, just
    // as starting the listener counts towards the floor.
    timer.restart();
    KitchenDisplayScreenModel kitchen(b.context.services());
    if (!waitUntil([&] { return kitchen.shownOrders().size() == orderCount; })) {
        std::printf("%s: the kitchen never showed %d orders\n", engineName, orderCount);
        return;
    }
    const double modelLoad = timer.nsecsElapsed() / 1e6;

    // The bare listener that the changes are measured against.
    QHash<QString, OrderItemStatus> seen;
    StreamSubscription listener = kitchenQuery.snapshots().listen(nullptr, [&](const QuerySnapshot& snapshot) {
        for (const DocumentSnapshot& document : snapshot.docs())
            seen.insert(document.id(), enumFromString<OrderItemStatus>(
                                           document.get(FieldPath(QStringLiteral("items"))).toList().value(0).toMap()
                                               .value(QStringLiteral("status")).toString()));
    });
    // The listener's first snapshot must have arrived before the first change, or its delivery
    // would be counted in that change's time.
    waitUntil([&] { return seen.size() == orderCount; });

    std::vector<double> toModel;
    std::vector<double> toListener;
    for (int n = 0; n < changes; ++n) {
        const QString id = QStringLiteral("order_%1").arg(n, 4, 10, QLatin1Char('0'));
        // An order the kitchen does not show counts as pending, that is, as not changed yet, so
        // the wait goes on until it appears with the new status.
        const auto lineOf = [&]() -> OrderItemStatus {
            for (const OrderModel& order : kitchen.shownOrders()) {
                if (order.id == id)
                    return order.items.at(0).status;
            }
            return OrderItemStatus::pending;
        };
        QElapsedTimer change;
        change.start();
        // The task starts running at once and is held without being awaited, so the clock covers
        // the whole way from the call on A to B, whether or not the write has finished by then.
        QCoro::Task<> write = a.orders().updateItemStatus(id, 0, OrderItemStatus::preparing);
        double listenerAt = -1;
        double modelAt = -1;
        // Both arrivals are looked for in the same turns of the event loop, and each is stamped
        // only the first time it is seen, with -1 meaning not seen yet. If one turn brings the
        // change to both, their times come out almost equal.
        waitUntil([&] {
            if (listenerAt < 0 && seen.value(id) == OrderItemStatus::preparing)
                listenerAt = change.nsecsElapsed() / 1e6;
            if (modelAt < 0 && lineOf() == OrderItemStatus::preparing)
                modelAt = change.nsecsElapsed() / 1e6;
            return listenerAt >= 0 && modelAt >= 0;
        });
        // Finishes this write before the next change starts, so that changes never overlap.
        awaitTask(std::move(write));
        toModel.push_back(modelAt);
        toListener.push_back(listenerAt);
    }
    listener.cancel();

    const double p50 = percentile(toModel, 0.5);
    const double floor50 = percentile(toListener, 0.5);
    std::printf("%s, 200 open orders of 5 lines:\n", engineName);
    // The floor is held to at least 0.001 ms so the ratio never divides by zero. A p50 of 3 ms
    // over a floor of 2 ms prints as 1.50x.
    std::printf("  a line changed on till A until till B's kitchen shows it: p50 %.2f ms, p99 %.2f ms; "
                "a bare listener of the query on B: p50 %.2f ms, p99 %.2f ms (%.2fx the floor at p50, goal 2x)\n",
                p50, percentile(toModel, 0.99), floor50, percentile(toListener, 0.99), p50 / std::max(floor50, 0.001));
    std::printf("  first load of the 200 cards: %.1f ms; the query's first snapshot decoded alone: %.1f ms "
                "(%.2fx the floor, goal 2x)\n",
                modelLoad, floorLoad, modelLoad / std::max(floorLoad, 0.001));
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before QGuiApplication, which picks its platform plugin when constructed. A
    // platform already chosen in the environment is kept; offscreen is set only when there is no
    // DISPLAY either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    {
        // Declared first so that it is destroyed last: the tills, links and store are gone before
        // the folder with their database files is removed.
        QTemporaryDir folder;
        auto storeOfRecord = std::make_shared<CloudDocumentStore>(folder.path() + "/store.sqlite", Clock::system());
        auto linkA = std::make_shared<TestLink>(storeOfRecord, Clock::system());
        auto linkB = std::make_shared<TestLink>(storeOfRecord, Clock::system());
        Till a(CloudDatabase::open(folder.path() + "/a.sqlite", linkA, Clock::system()));
        Till b(CloudDatabase::open(folder.path() + "/b.sqlite", linkB, Clock::system()));
        measure("cloud engine", a, b);
    }
    {
        // Both tills hold the same database object, so here a change reaches B without a link or a
        // second cache between them.
        std::shared_ptr<LocalDemoDatabase> demo = LocalDemoDatabase::create(Clock::system());
        Till a(demo);
        Till b(demo);
        measure("demo engine", a, b);
    }
    return 0;
}
