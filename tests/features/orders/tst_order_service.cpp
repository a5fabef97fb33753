/*
 * Exercises the order service against stored documents, with the whole set of tests repeated for
 * each engine. Orders come from two places: placeForTable goes through createOrder, so ticket
 * numbers and table occupancy are real, while seedOrder writes a document directly to reach any
 * status at once. A test then runs one service call to its end through the till and reads the
 * result back from the store, because the returned model alone would not prove a write. Refusals
 * are checked by comparing the full document before and after.
 */
#include "order_tills.h"

#include "features/orders/services/order_errors.h"

#include <QtTest>

// The order service on both engines: ticket numbers, line states and the order status they
// give, the refusals, and the tables the orders occupy.
class OrderServiceTest : public QObject
{
    Q_OBJECT

private:
    OneTillPerEngine m_fixture;

    Till& till() { return *m_fixture.till; }

    // Places a dine-in order at t1 through the service, so the table becomes occupied as a side
    // effect. Tests that check the release of the table start from here.
    OrderModel placeForTable(QList<OrderItem> items = {line("p1", "Paneer Tikka", 220.0, 2)})
    {
        OrderRequest request;
        request.items = std::move(items);
        request.orderType = OrderType::dineIn;
        request.tableId = QStringLiteral("t1");
        request.tableName = QStringLiteral("Table 1");
        return till().run(till().orders().createOrder(request));
    }

    // Reads the order again instead of trusting what a call returned. It throws when there is
    // none, because QVERIFY cannot be used in a function that returns a value.
    OrderModel storedOrder(const QString& id)
    {
        const std::optional<OrderModel> order = till().run(till().orders().getOrder(id));
        if (!order)
            throw std::runtime_error("order missing");
        return *order;
    }

    // Skips the service, so no table is occupied and no ticket is issued. The fixed number 4242 is
    // what the refusal texts are compared with.
    void seedOrder(const QString& id, const QList<OrderItem>& items, OrderStatus status = OrderStatus::placed)
    {
        OrderModel order;
        order.id = id;
        order.orderNumber = 4242;
        order.items = items;
        order.status = status;
        order.createdAt = Timestamp::fromMilliseconds(1797304000000);
        order.updatedAt = order.createdAt;
        till().seed("orders/" + id, order.toFirestore());
    }

private slots:
    // Global data: QtTest runs every test function once for each engine row added here, and again
    // for each of its own rows. QFETCH_GLOBAL in init reads the current engine.
    void initTestCase_data() { OneTillPerEngine::addEngines(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        m_fixture.open(engine);
    }

    void cleanup() { m_fixture.close(); }

    void newDineInOrderStartsAtTicketOneAndOccupiesItsTable()
    {
        const OrderModel order = placeForTable();
        QVERIFY(order.id.startsWith("order_"));
        const OrderModel stored = storedOrder(order.id);
        // The order's counter and the ticket on its line start together at 1; later amendments
        // count on from the order's counter.
        QCOMPARE(stored.currentKotNumber, qint64(1));
        QCOMPARE(stored.status, OrderStatus::placed);
        QCOMPARE(stored.items.size(), 1);
        QCOMPARE(stored.items.at(0).kotNumber, qint64(1));
        QCOMPARE(stored.orderNumber, order.orderNumber);
        // The table is not seeded in this test, so the fixture must have put t1 into the store
        // when it was opened.
        const QVariantMap table = *till().stored("tables/t1");
        QCOMPARE(table.value("status").toString(), QString("occupied"));
        QCOMPARE(table.value("currentOrderId").toString(), order.id);
    }

    void takeawayWithATableIdLeavesTheTableAlone()
    {
        OrderRequest request;
        request.items = {line("p1", "Samosa", 30.0)};
        request.orderType = OrderType::takeaway;
        // A table id is given on purpose: the order type decides, so a takeaway order must leave
        // t2 available and without an order.
        request.tableId = QStringLiteral("t2");
        till().run(till().orders().createOrder(request));
        const QVariantMap table = *till().stored("tables/t2");
        QCOMPARE(table.value("status").toString(), QString("available"));
        QVERIFY(!table.contains("currentOrderId") || table.value("currentOrderId").isNull());
    }

    // One amendment is one ticket, however many lines it adds. The first order has ticket 1, Naan
    // gets 2, and Lassi and the second Naan share 3, giving 1, 2, 3, 3. The second Naan stays a
    // line of its own and is not merged into the first, which would hide it from the new ticket.
    void amendmentsTakeTheNextTicketNumbers()
    {
        const OrderModel order = placeForTable();
        const OrderModel first = till().run(till().orders().addItemsToOrder(order.id, {line("p2", "Naan", 40.0)}));
        QCOMPARE(first.currentKotNumber, qint64(2));
        const OrderModel second =
            till().run(till().orders().addItemsToOrder(order.id, {line("p3", "Lassi", 60.0), line("p2", "Naan", 40.0)}));
        QCOMPARE(second.currentKotNumber, qint64(3));
        const OrderModel stored = storedOrder(order.id);
        QCOMPARE(stored.currentKotNumber, qint64(3));
        QCOMPARE(stored.items.size(), 4);
        QList<qint64> tickets;
        for (const OrderItem& item : stored.items)
            tickets.append(item.kotNumber);
        QCOMPARE(tickets, (QList<qint64>{1, 2, 3, 3}));
    }

    void anOrderWithoutATicketNumberAmendsToTwo()
    {
        // Written as a raw map so that the counter is truly absent. A missing counter is taken as
        // 1, the first ticket, so the amendment gets 2 and not 1 again.
        QVariantMap data{{"orderNumber", qint64(77)}, {"status", "placed"},
                         {"items", QVariantList{line("p1", "Dal", 120.0).toMap()}}};
        till().seed("orders/o1", data);
        const OrderModel amended = till().run(till().orders().addItemsToOrder("o1", {line("p2", "Rice", 90.0)}));
        QCOMPARE(amended.currentKotNumber, qint64(2));
        QCOMPARE(storedOrder("o1").items.at(1).kotNumber, qint64(2));
    }

    void aReadyOrServedOrderAmendedGoesBackToPlaced_data()
    {
        QTest::addColumn<OrderStatus>("before");
        QTest::newRow("ready") << OrderStatus::ready;
        QTest::newRow("served") << OrderStatus::served;
    }

    // New lines mean new work for the kitchen, so an order that was already finished has to come
    // back to its list.
    void aReadyOrServedOrderAmendedGoesBackToPlaced()
    {
        QFETCH(OrderStatus, before);
        seedOrder("o1", {line("p1", "Dal", 120.0, 1, OrderItemStatus::ready)}, before);
        // Subscribed before the amendment: the first value must be empty, which proves that ready
        // and served orders are not in the kitchen list, and the order must then arrive as a live
        // change.
        SnapshotRecorder<QList<OrderModel>> kitchen(till().orders().kitchenOrdersStream());
        QVERIFY(kitchen.waitForValues(1));
        QVERIFY(kitchen.values().last().isEmpty());
        const OrderModel amended = till().run(till().orders().addItemsToOrder("o1", {line("p2", "Rice", 90.0)}));
        QCOMPARE(amended.status, OrderStatus::placed);
        QCOMPARE(storedOrder("o1").status, OrderStatus::placed);
        // The stream delivers after the call has returned, so its newest value is polled.
        QVERIFY(QTest::qWaitFor([&] { return !kitchen.values().last().isEmpty(); }, 5000));
        QCOMPARE(kitchen.values().last().at(0).id, QString("o1"));
    }

    // Completing a billed order has no row here because it is not refused; the next test covers
    // it.
    void closedOrdersRefuseChanges_data()
    {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        const QString billed = "Exception: Order #4242 is already billed.";
        const QString cancelled = "Exception: Order #4242 is already cancelled.";
        QTest::newRow("adding to billed") << OrderStatus::billed << "add" << billed;
        QTest::newRow("cancelling billed") << OrderStatus::billed << "cancel" << billed;
        QTest::newRow("adding to cancelled") << OrderStatus::cancelled << "add" << cancelled;
        QTest::newRow("cancelling cancelled") << OrderStatus::cancelled << "cancel" << cancelled;
        QTest::newRow("completing cancelled") << OrderStatus::cancelled << "complete" << cancelled;
    }

    void closedOrdersRefuseChanges()
    {
        QFETCH(OrderStatus, status);
        QFETCH(QString, operation);
        QFETCH(QString, error);
        seedOrder("o1", {line("p1", "Dal", 120.0)}, status);
        // The whole document is kept, so a refusal that still changed a timestamp or a counter
        // would be noticed.
        const QVariantMap before = *till().stored("orders/o1");
        QString failure;
        if (operation == "add")
            failure = till().failure(till().orders().addItemsToOrder("o1", {line("p2", "Rice", 90.0)}));
        else if (operation == "cancel")
            failure = till().failure(till().orders().cancelOrder("o1"));
        else
            failure = till().failure(till().orders().completeOrder("o1"));
        QCOMPARE(failure, error);
        QCOMPARE(*till().stored("orders/o1"), before);
    }

    void completingABilledOrderAgainChangesNothing()
    {
        seedOrder("o1", {line("p1", "Dal", 120.0)}, OrderStatus::billed);
        const QVariantMap before = *till().stored("orders/o1");
        // Repeating a completion is harmless: it reports synced like the first one and leaves the
        // document as it was. A till that retries after an unclear answer therefore gets no error.
        QCOMPARE(till().run(till().orders().completeOrder("o1")), OrderCompletionResult::synced);
        QCOMPARE(*till().stored("orders/o1"), before);
    }

    void addingToAMissingOrderIsRefused()
    {
        // An amendment never creates the order it is meant for; the error names the id.
        QCOMPARE(till().failure(till().orders().addItemsToOrder("nothing", {line("p2", "Rice", 90.0)})),
                 QString("Exception: Order not found: nothing"));
    }

    // Too large a quantity is cut to the limit and not refused. Both ways in are covered: 12000 at
    // creation and 100000 in an amendment are each stored as 9999.
    void lineQuantitiesStopAt9999()
    {
        const OrderModel order = placeForTable({line("p1", "Roti", 10.0, 12000)});
        till().run(till().orders().addItemsToOrder(order.id, {line("p2", "Rice", 90.0, 100000)}));
        const OrderModel stored = storedOrder(order.id);
        QCOMPARE(stored.items.at(0).quantity, qint64(9999));
        QCOMPARE(stored.items.at(1).quantity, qint64(9999));
    }

    // The order follows its least advanced line: served with served gives served, ready with
    // served gives ready, preparing with served gives preparing. A line that is still pending
    // gives no new status, so the order keeps the one it had.
    void lineChangesDeriveTheOrderStatus_data()
    {
        QTest::addColumn<OrderItemStatus>("first");
        QTest::addColumn<OrderItemStatus>("second");
        QTest::addColumn<OrderItemStatus>("changedTo");
        QTest::addColumn<OrderStatus>("expected");
        // The first line is changed; the stored status starts as placed.
        QTest::newRow("served and served") << OrderItemStatus::ready << OrderItemStatus::served
                                           << OrderItemStatus::served << OrderStatus::served;
        QTest::newRow("ready and served") << OrderItemStatus::pending << OrderItemStatus::served
                                          << OrderItemStatus::ready << OrderStatus::ready;
        QTest::newRow("preparing and served") << OrderItemStatus::pending << OrderItemStatus::served
                                              << OrderItemStatus::preparing << OrderStatus::preparing;
        // Line one becomes ready, but line two is still pending, so the stored placed stays.
        QTest::newRow("ready and pending keeps placed") << OrderItemStatus::pending << OrderItemStatus::pending
                                                        << OrderItemStatus::ready << OrderStatus::placed;
    }

    void lineChangesDeriveTheOrderStatus()
    {
        QFETCH(OrderItemStatus, first);
        QFETCH(OrderItemStatus, second);
        QFETCH(OrderItemStatus, changedTo);
        QFETCH(OrderStatus, expected);
        seedOrder("o1", {line("p1", "Dal", 120.0, 1, first), line("p2", "Rice", 90.0, 1, second)});
        till().run(till().orders().updateItemStatus("o1", 0, changedTo));
        const OrderModel stored = storedOrder("o1");
        QCOMPARE(stored.items.at(0).status, changedTo);
        // The second line must come through untouched, as the items are one list inside the order
        // document.
        QCOMPARE(stored.items.at(1).status, second);
        QCOMPARE(stored.status, expected);
    }

    // Marking ready applies to lines in any state, so it also moves a served line back. Starting
    // from served and pending, both end as ready, and the order follows.
    void markAllReadyTurnsAServedLineBackToReady()
    {
        seedOrder("o1", {line("p1", "Dal", 120.0, 1, OrderItemStatus::served), line("p2", "Rice", 90.0)});
        till().run(till().orders().markAllItemsReady("o1"));
        const OrderModel stored = storedOrder("o1");
        QCOMPARE(stored.status, OrderStatus::ready);
        for (const OrderItem& item : stored.items)
            QCOMPARE(item.status, OrderItemStatus::ready);
        till().run(till().orders().markAllItemsServed("o1"));
        QCOMPARE(storedOrder("o1").status, OrderStatus::served);
    }

    // The order has two lines, so 0 and 1 are valid; the rows take the nearest index on either
    // side.
    void anIndexOutsideTheLinesWritesNothing_data()
    {
        QTest::addColumn<qsizetype>("index");
        QTest::newRow("-1") << qsizetype(-1);
        QTest::newRow("the line count") << qsizetype(2);
    }

    void anIndexOutsideTheLinesWritesNothing()
    {
        QFETCH(qsizetype, index);
        seedOrder("o1", {line("p1", "Dal", 120.0), line("p2", "Rice", 90.0)});
        const QVariantMap before = *till().stored("orders/o1");
        // An index out of range is ignored without an error: the call ends normally and the
        // document must be identical.
        till().run(till().orders().updateItemStatus("o1", index, OrderItemStatus::ready));
        QCOMPARE(*till().stored("orders/o1"), before);
    }

    void cancellingFreesTheTable()
    {
        const OrderModel order = placeForTable();
        till().run(till().orders().cancelOrder(order.id));
        QCOMPARE(storedOrder(order.id).status, OrderStatus::cancelled);
        const QVariantMap table = *till().stored("tables/t1");
        QCOMPARE(table.value("status").toString(), QString("available"));
        // QVariantMap::value gives an invalid variant for a missing key, and that also counts as
        // null. The check therefore accepts a removed field as well as one set to null.
        QVERIFY(table.value("currentOrderId").isNull());
    }

    void completingBillsTheOrderAndFreesTheTable()
    {
        const OrderModel order = placeForTable();
        // The order is still placed and its line was never served; completing does not require the
        // steps in between.
        QCOMPARE(till().run(till().orders().completeOrder(order.id)), OrderCompletionResult::synced);
        QCOMPARE(storedOrder(order.id).status, OrderStatus::billed);
        const QVariantMap table = *till().stored("tables/t1");
        QCOMPARE(table.value("status").toString(), QString("available"));
        QVERIFY(table.value("currentOrderId").isNull());
    }

    // The kitchen list runs oldest first and leaves out ready orders; the active list runs newest
    // first and includes them. Billed orders are in neither.
    void theListsShowTheirStatusesInTheirOrder()
    {
        seedOrder("a", {line("p1", "Dal", 120.0)}, OrderStatus::placed);
        seedOrder("b", {line("p1", "Dal", 120.0)}, OrderStatus::ready);
        seedOrder("c", {line("p1", "Dal", 120.0)}, OrderStatus::billed);
        seedOrder("d", {line("p1", "Dal", 120.0)}, OrderStatus::preparing);
        const auto moveCreation = [&](const QString& id, qint64 minutesAgo) {
            const Timestamp at = Timestamp::fromMilliseconds(1797304000000 - minutesAgo * 60000);
            // All four orders are seeded with the same creation time, so it has to be moved apart
            // for the sorting to show. The updatedAt values stay equal, so sorting by that field
            // could not give the expected lists by design.
            till().run(till().db().doc(storePath + "orders/" + id).update({{"createdAt", QVariant::fromValue(at)}}));
        };
        moveCreation("a", 10);
        moveCreation("b", 5);
        // The creation times are now b 5, a 10 and d 20 minutes back. Order c keeps the base time
        // and would lead the active list if billed orders were let in.
        moveCreation("d", 20);
        SnapshotRecorder<QList<OrderModel>> kitchen(till().orders().kitchenOrdersStream());
        SnapshotRecorder<QList<OrderModel>> active(till().orders().activeOrdersStream());
        QVERIFY(kitchen.waitForValues(1));
        QVERIFY(active.waitForValues(1));
        const auto ids = [](const QList<OrderModel>& orders) {
            QStringList list;
            for (const OrderModel& order : orders)
                list.append(order.id);
            return list;
        };
        // Of a, 10 minutes old, and d, 20 minutes old, the kitchen sees d first because it has
        // waited longer. Order b is ready and so is missing.
        QCOMPARE(ids(kitchen.values().last()), (QStringList{"d", "a"}));
        QCOMPARE(ids(active.values().last()), (QStringList{"b", "a", "d"}));
    }
};

QTEST_MAIN(OrderServiceTest)
#include "tst_order_service.moc"
