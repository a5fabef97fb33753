/*
 * Checks that changes made at one till reach the other, and that changes made at once do not
 * overwrite each other. For each test a fresh shared store is built with two tills on it, and an
 * order is normally placed through the order-taking screen of till A. The tests then follow it
 * through the screen models of both tills, or start two service calls together and read the result
 * from the shared store. The tills share one fake clock, which has to be moved by hand for a
 * slowed link to deliver.
 */
#include "order_tills.h"

#include "features/kitchen/screens/kitchen_display_screen_model.h"
#include "features/orders/screens/new_order_screen_model.h"
#include "features/orders/screens/orders_screen_model.h"
#include "core/modules/service_set.h"
#include "features/orders/services/order_service.h"

#include <QSignalSpy>
#include <QtTest>

// Two tills of one store, each with its own cache and link to the store of record: order
// taking on till A, the kitchen on till B, and one order changed from both at once.
class TwoTillsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    // Both tills are built on the object m_store points to, so the store has to be created before
    // them and destroyed after them.
    std::unique_ptr<Till> m_a;
    std::unique_ptr<Till> m_b;

    FakeClock& clock() { return m_store->clock; }

    // Returns the order as till A reads it back after placing it. Failures throw, because the
    // QVERIFY macros return without a value and cannot be used in a function that returns one.
    OrderModel placeFromTillA()
    {
        m_a->seed("products/dal", {{"name", "Dal Makhani"}, {"price", 180.0}, {"unit", "piece"}});
        m_a->seed("products/naan", {{"name", "Butter Naan"}, {"price", 40.0}, {"unit", "piece"}});
        NewOrderScreenModel taking(m_a->context->services());
        taking.setTableId("t1");
        taking.setTableName("Table 1");
        // Products can be added once the menu has loaded and the screen reports that order taking
        // is allowed, so both are waited for.
        if (!QTest::qWaitFor([&] { return taking.status() == ScreenModel::Status::Ready && taking.allowed(); }, 5000))
            throw std::runtime_error("the menu did not load");
        taking.addProduct("dal");
        taking.addProduct("naan");
        // The spy is attached before placeOrder, since a signal sent during that call would
        // otherwise be missed.
        QSignalSpy placed(&taking, &NewOrderScreenModel::placed);
        taking.placeOrder();
        // The order may be placed before the call returns: counted, not waited for anew.
        if (!QTest::qWaitFor([&] { return placed.size() == 1; }, 5000))
            throw std::runtime_error("the order was not placed");
        // Taking the first document is enough because the store is new for each test and holds
        // just this order.
        const QuerySnapshot orders = m_a->run(m_a->orders().orders().get());
        return *m_a->run(m_a->orders().getOrder(orders.docs().at(0).id()));
    }

    // Runs both tasks at once, moving the shared clock while either waits.
    template <typename A, typename B>
    void runTogether(TaskProbe<A>& first, TaskProbe<B>& second)
    {
        // Each step gives the event loop up to 10 ms of real time and then moves the fake clock
        // 250 ms, so a delay of 1500 ms is spanned in six steps. The limit of 600 steps allows 150
        // s of fake time.
        for (int step = 0; step < 600 && !(first.isDone() && second.isDone()); ++step) {
            if (!QTest::qWaitFor([&] { return first.isDone() && second.isDone(); }, 10))
                clock().advance(std::chrono::milliseconds(250));
        }
        QVERIFY(first.isDone() && second.isDone());
        QVERIFY2(!first.hasError(), qPrintable(first.errorText()));
        QVERIFY2(!second.hasError(), qPrintable(second.errorText()));
    }

    void slowBothLinks(std::chrono::milliseconds delay)
    {
        m_a->link->setDelay(delay);
        m_b->link->setDelay(delay);
    }

private slots:
    void init()
    {
        m_store = std::make_unique<SharedStore>(Engine::cloud);
        m_a = std::make_unique<Till>(*m_store, QStringLiteral("tillA"));
        m_b = std::make_unique<Till>(*m_store, QStringLiteral("tillB"));
        seedStore(*m_a);
        m_a->settle();
    }

    void cleanup()
    {
        // The reverse of the order in init: the tills go while the store they were given still
        // exists.
        m_b.reset();
        m_a.reset();
        m_store.reset();
    }

    void anOrderFromTillAReachesTheKitchenOnTillB()
    {
        KitchenDisplayScreenModel kitchen(m_b->context->services());
        // The kitchen screen is open and empty before the order is placed, so the order has to
        // arrive as a live update and not with the first load.
        QTRY_COMPARE(kitchen.status(), ScreenModel::Status::Empty);
        const OrderModel order = placeFromTillA();
        QTRY_COMPARE(kitchen.shownOrders().size(), 1);
        QCOMPARE(kitchen.shownOrders().at(0).id, order.id);
        QCOMPARE(kitchen.shownOrders().at(0).items.size(), 2);

        OrdersScreenModel list(m_a->context->services());
        QTRY_COMPARE(list.shownOrders().size(), 1);
        // Moving one of the two lines on is enough to turn the whole order to preparing, and the
        // change travels back from till B to till A.
        kitchen.advanceLine(order.id, 0);
        QTRY_COMPARE(list.shownOrders().at(0).status, OrderStatus::preparing);
        QCOMPARE(OrdersScreenModel::statusLabelOf(QVariant::fromValue(list.shownOrders().at(0))), QString("Preparing"));
        for (Till* till : {m_a.get(), m_b.get()}) {
            // The status is waited for, but the order id is then compared at once, so the two must
            // arrive together.
            QTRY_COMPARE(till->stored("tables/t1")->value("status").toString(), QString("occupied"));
            QCOMPARE(till->stored("tables/t1")->value("currentOrderId").toString(), order.id);
        }
    }

    void anAmendmentAndAKitchenTapAtOnceBothStand()
    {
        const OrderModel order = placeFromTillA();
        m_b->settle();
        // With both links slowed after till B has settled, the two changes are under way at the
        // same time.
        slowBothLinks(std::chrono::milliseconds(1500));
        TaskProbe<OrderModel> amending(m_a->orders().addItemsToOrder(order.id, {line("lassi", "Sweet Lassi", 60.0)}));
        TaskProbe<void> tapping(m_b->orders().updateItemStatus(order.id, 1, OrderItemStatus::preparing));
        runTogether(amending, tapping);
        slowBothLinks(std::chrono::milliseconds(0));
        // Read from the store of record and not from a till's cache, so this is what both changes
        // left behind.
        const std::optional<StoredDocument> stored = m_store->store->read(storePath + "orders/" + order.id);
        QVERIFY(stored);
        const OrderModel result = OrderModel::fromFirestore(order.id, stored->data).take();
        QCOMPARE(result.items.size(), 3);
        QCOMPARE(result.items.at(1).status, OrderItemStatus::preparing);
        QCOMPARE(result.items.at(2).name, QString("Sweet Lassi"));
        QCOMPARE(result.items.at(2).kotNumber, qint64(2));
        QCOMPARE(result.currentKotNumber, qint64(2));
    }

    void twoAmendingTillsTakeTicketsTwoAndThree()
    {
        const OrderModel order = placeFromTillA();
        m_b->settle();
        slowBothLinks(std::chrono::milliseconds(1500));
        TaskProbe<OrderModel> fromA(m_a->orders().addItemsToOrder(order.id, {line("lassi", "Sweet Lassi", 60.0)}));
        TaskProbe<OrderModel> fromB(m_b->orders().addItemsToOrder(order.id, {line("naan", "Butter Naan", 40.0)}));
        runTogether(fromA, fromB);
        slowBothLinks(std::chrono::milliseconds(0));
        QList<qint64> tickets{fromA.value().currentKotNumber, fromB.value().currentKotNumber};
        // Which till gets through first is not fixed, so the tickets are sorted before they are
        // compared.
        std::sort(tickets.begin(), tickets.end());
        QCOMPARE(tickets, (QList<qint64>{2, 3}));
        const OrderModel result =
            OrderModel::fromFirestore(order.id, m_store->store->read(storePath + "orders/" + order.id)->data).take();
        // The two placed lines and one from each till: an amendment written over the other would
        // leave three.
        QCOMPARE(result.items.size(), 4);
        QCOMPARE(result.currentKotNumber, qint64(3));
        QList<qint64> lineTickets;
        for (const OrderItem& item : result.items)
            lineTickets.append(item.kotNumber);
        // Compared unsorted: the lines are stored in the order of their tickets.
        QCOMPARE(lineTickets, (QList<qint64>{1, 1, 2, 3}));
    }

    void aTapWithTheLinkCutShowsAtOnceAndReachesTheOtherTill()
    {
        const OrderModel order = placeFromTillA();
        KitchenDisplayScreenModel kitchen(m_b->context->services());
        QTRY_COMPARE(kitchen.shownOrders().size(), 1);
        OrdersScreenModel list(m_a->context->services());
        QTRY_COMPARE(list.shownOrders().size(), 1);
        m_b->cutLink(true);
        kitchen.advanceLine(order.id, 0);
        QTRY_COMPARE(kitchen.shownOrders().at(0).items.at(0).status, OrderItemStatus::preparing);
        // Checked without waiting: while the link of till B is cut, its tap is visible on its own
        // screen and till A still shows the order as placed.
        QCOMPARE(list.shownOrders().at(0).status, OrderStatus::placed);
        m_b->cutLink(false);
        m_b->settle();
        QTRY_COMPARE(list.shownOrders().at(0).status, OrderStatus::preparing);
        QCOMPARE(list.shownOrders().at(0).items.at(0).status, OrderItemStatus::preparing);
    }
};

QTEST_MAIN(TwoTillsTest)
#include "tst_two_tills.moc"
