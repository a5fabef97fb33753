/*
 * Seeds orders straight into one till's store, aged back from that store's own clock, and reads
 * them through OrdersScreenModel. One test follows the type filter through two models built in
 * turn on the same services; the other checks the words on a card at two ages. The fixture is
 * opened on the demo engine before each test and each data row and closed after it, and the list
 * counts rely on no other test's orders being there. List checks wait, because a model fills after
 * it is built.
 */
#include "order_tills.h"

#include "features/orders/screens/orders_screen_model.h"

#include <QtTest>

// The orders list without QML: the type filter, which stays for the run, and what a card says.
class OrdersScreenModelTest : public QObject
{
    Q_OBJECT

    OneTillPerEngine m_fixture;

    Till& till() { return *m_fixture.till; }

    void seedOrder(const QString& id, OrderType type, qint64 minutesAgo, OrderStatus status = OrderStatus::placed)
    {
        OrderModel order;
        order.id = id;
        order.orderNumber = 300;
        order.orderType = type;
        order.status = status;
        order.items = {line("p1", "Dal", 120.0, 2), line("p2", "Naan", 40.0, 3)};
        // Minutes become microseconds, 60,000,000 to each. Counting back from the store's clock
        // rather than the system's lets a card's age be checked as exact text.
        order.createdAt = Timestamp::fromMicroseconds(m_fixture.store->clock.now().microsecondsSinceEpoch() -
                                                      minutesAgo * 60'000'000);
        order.updatedAt = order.createdAt;
        till().seed("orders/" + id, order.toFirestore());
    }

    static QStringList ids(const QList<OrderModel>& orders)
    {
        QStringList list;
        for (const OrderModel& order : orders)
            list.append(order.id);
        return list;
    }

private slots:
    void init() { m_fixture.open(Engine::demo); }
    void cleanup() { m_fixture.close(); }

    void theTypeFilterNarrowsTheListAndStays()
    {
        seedOrder("dine", OrderType::dineIn, 30);
        seedOrder("away", OrderType::takeaway, 20);
        seedOrder("away2", OrderType::takeaway, 10);
        // The newest of the four, yet billed: it would head the newest-first list if it were
        // shown, so three orders are expected, not four.
        seedOrder("gone", OrderType::takeaway, 5, OrderStatus::billed);
        auto list = std::make_unique<OrdersScreenModel>(till().context->services());
        QTRY_COMPARE(list->shownOrders().size(), 3);
        QCOMPARE(ids(list->shownOrders()), (QStringList{"away2", "away", "dine"}));
        list->setFilter("takeaway");
        QTRY_COMPARE(ids(list->shownOrders()), (QStringList{"away2", "away"}));
        QCOMPARE(list->filter(), QString("takeaway"));

        // The first model is gone before the second is built, so the filter found there must have
        // been kept outside the model.
        list.reset();
        auto again = std::make_unique<OrdersScreenModel>(till().context->services());
        QCOMPARE(again->filter(), QString("takeaway"));
        QTRY_COMPARE(ids(again->shownOrders()), (QStringList{"away2", "away"}));
        again->setFilter("delivery");
        QTRY_COMPARE(again->status(), ScreenModel::Status::Empty);
        again->setFilter("");
        QTRY_COMPARE(again->shownOrders().size(), 3);
    }

    void cardsSayWhereWhatAndHowLong_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("age");
        // 59 is the last whole minute below an hour; 135 is 2 × 60 + 15, so hours and minutes both
        // show.
        QTest::newRow("59 minutes") << qint64(59) << "59m ago";
        QTest::newRow("135 minutes") << qint64(135) << "2h 15m ago";
    }

    void cardsSayWhereWhatAndHowLong()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, age);
        seedOrder("d1", OrderType::delivery, minutes);
        OrdersScreenModel list(till().context->services());
        QTRY_COMPARE(list.shownOrders().size(), 1);
        const QVariant card = QVariant::fromValue(list.shownOrders().at(0));
        QCOMPARE(list.ageOf(card), age);
        QCOMPARE(OrdersScreenModel::placeOf(card), QString("Delivery"));
        // Quantities are summed, not lines: 2 + 3 gives 5 from two lines. The total below is 2 ×
        // 120 + 3 × 40 = 360.
        QCOMPARE(OrdersScreenModel::itemsOf(card), QString("5 items"));
        QCOMPARE(OrdersScreenModel::linesOf(card), QString("2× Dal, 3× Naan"));
        QCOMPARE(OrdersScreenModel::totalOf(card), QString("₹360"));
        QCOMPARE(OrdersScreenModel::statusLabelOf(card), QString("Placed"));
        QCOMPARE(OrdersScreenModel::pathOf("d1"), QString("/orders/d1"));
        QVERIFY(list.canCreate());
    }
};

QTEST_MAIN(OrdersScreenModelTest)
#include "tst_orders_screen_model.moc"
