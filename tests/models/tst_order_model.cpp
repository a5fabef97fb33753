/*
 * Checks that orders and their lines survive the trip into a Firestore document and back, and that
 * values worked out from the lines are right. Two builders supply the data: one makes a single
 * line, the other an order filled with values that differ from the defaults. The tests then write
 * and reread it, feed the readers partial or wrongly typed maps, and compare totals, readiness and
 * copies. A line's preparation start is kept as integer milliseconds, while the order's own times
 * are stored as timestamps, and several tests depend on that difference.
 */
#include "models/order_model.h"
#include "support/fake_clock.h"

#include <QTest>

namespace {
const Timestamp kPlaced = Timestamp::fromMicroseconds(1772700000123456);

OrderItem line(double price, qint64 quantity, OrderItemStatus status = OrderItemStatus::pending)
{
    OrderItem item;
    item.productId = "p";
    item.name = "Paneer Tikka";
    item.price = price;
    item.quantity = quantity;
    item.status = status;
    return item;
}

// Numbers, flags and enum values here differ from what emptyDocumentDefaults expects (42 against
// 0, delivery against dineIn), so a field lost on writing or reading breaks the comparison instead
// of being hidden by its default.
OrderModel fullOrder()
{
    OrderModel o;
    o.id = "order_1";
    o.orderNumber = 42;
    o.tableId = "table_1";
    o.tableName = "T1";
    OrderItem first = line(120, 2, OrderItemStatus::preparing);
    first.itemNotes = "less spicy";
    first.kotNumber = 2;
    // Must be a whole number of milliseconds, since line maps store nothing finer; a microsecond
    // part would make documentRoundTrip fail.
    first.preparationStartedAt = Timestamp::fromMilliseconds(1772700001000);
    first.kitchenStation = "tandoor";
    first.unit = "plate";
    o.items = {first, line(35.5, 1)};
    o.status = OrderStatus::preparing;
    o.orderType = OrderType::delivery;
    o.waiterId = "staff_1";
    o.waiterName = "Anil";
    o.notes = "ring the bell";
    o.currentKotNumber = 2;
    o.createdAt = kPlaced;
    // Five microseconds after createdAt, close enough that cutting the times to milliseconds, or
    // mixing the two up, would show.
    o.updatedAt = Timestamp::fromMicroseconds(kPlaced.microsecondsSinceEpoch() + 5);
    o.isRush = true;
    o.customerName = "Meera";
    o.customerPhone = "9876543210";
    o.isCustomerOrder = true;
    o.isVip = true;
    return o;
}
}

class TestOrderModel : public QObject
{
    Q_OBJECT
private slots:
    void documentRoundTrip()
    {
        const OrderModel o = fullOrder();
        const auto back = OrderModel::fromFirestore(o.id, o.toFirestore());
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, o);
    }

    void documentWritesEveryKey()
    {
        OrderModel o = fullOrder();
        o.notes.reset();
        o.items = {line(10, 1)};
        const QVariantMap doc = o.toFirestore();
        // The seventeen keys leave out the id, which is passed to fromFirestore on its own.
        QCOMPARE(doc.size(), 17);
        // Looking up a missing key also gives a null QVariant, so contains is needed to tell a key
        // written as null from one left out.
        QVERIFY(doc.contains("notes") && doc["notes"].isNull());
        QCOMPARE(doc["createdAt"].value<Timestamp>(), kPlaced);
        const QVariantMap lineMap = doc["items"].toList().at(0).toMap();
        QCOMPARE(lineMap.size(), 10);
        QVERIFY(lineMap["preparationStartedAt"].isNull() && lineMap.contains("preparationStartedAt"));
        QCOMPARE(lineMap["status"], QVariant("pending"));
    }

    void preparationStartLosesMicroseconds()
    {
        OrderItem item = line(10, 1);
        item.preparationStartedAt = Timestamp::fromMicroseconds(1772700001234567);
        const QVariantMap map = item.toMap();
        // 1772700001234567 microseconds become 1772700001234 milliseconds. The last 567 are cut
        // off; rounding would have given 1235 at the end.
        QCOMPARE(map["preparationStartedAt"], QVariant(qint64(1772700001234)));
        const auto back = OrderItem::fromMap(map);
        QVERIFY(back.ok());
        QCOMPARE(*back->preparationStartedAt, Timestamp::fromMilliseconds(1772700001234));
    }

    void emptyDocumentDefaults()
    {
        // One clock reading serves both missing times, so createdAt and updatedAt of an empty
        // document are equal.
        FakeClock clock(kPlaced);
        const auto o = OrderModel::fromFirestore("o", QVariantMap(), clock);
        QVERIFY(o.ok());
        QCOMPARE(o->orderNumber, 0);
        QCOMPARE(o->currentKotNumber, 1);
        QCOMPARE(o->status, OrderStatus::placed);
        QCOMPARE(o->orderType, OrderType::dineIn);
        QCOMPARE(o->createdAt, kPlaced);
        QCOMPARE(o->updatedAt, kPlaced);
        QVERIFY(!o->isRush && !o->isCustomerOrder && !o->isVip);
        QVERIFY(!o->tableId && !o->notes && !o->customerPhone);
        const auto item = OrderItem::fromMap(QVariantMap());
        QVERIFY(item.ok());
        QCOMPARE(item->kotNumber, 1);
        QCOMPARE(item->quantity, 1);
        QCOMPARE(item->unit, QString("pcs"));
        QCOMPARE(item->status, OrderItemStatus::pending);
    }

    // Stored enum text has to match the value's name exactly. Labels and other capitals fall back
    // to placed or dineIn; the "Dine-in" row gives dineIn through that fallback, as the "Takeaway"
    // row makes plain.
    void enumReads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("Billed capitalised") << "status" << "Billed" << "placed";
        QTest::newRow("billed") << "status" << "billed" << "billed";
        QTest::newRow("label instead of name") << "orderType" << "Dine-in" << "dineIn";
        QTest::newRow("Takeaway label") << "orderType" << "Takeaway" << "dineIn";
        QTest::newRow("takeaway") << "orderType" << "takeaway" << "takeaway";
    }

    void enumReads()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        const auto o = OrderModel::fromFirestore("o", QVariantMap{{key, stored}});
        QVERIFY(o.ok());
        QCOMPARE(key == "status" ? o->statusName() : o->orderTypeName(), read);
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        // The kind is checked, not the value: 1.0 is refused although it is a whole number.
        QTest::newRow("real order number") << QVariantMap{{"orderNumber", 1.0}}
                                           << "Type error in \"orderNumber\": expected an integer, found a real number";
        QTest::newRow("text rush") << QVariantMap{{"isRush", "true"}}
                                   << "Type error in \"isRush\": expected a boolean, found text";
        // The reverse of the updatedAt row below: a line's start must be an integer and refuses a
        // timestamp, while updatedAt must be a timestamp and refuses an integer.
        QTest::newRow("start as timestamp")
            << QVariantMap{{"items", QVariantList{QVariantMap{{"preparationStartedAt", QVariant::fromValue(kPlaced)}}}}}
            << "Type error in \"items[0].preparationStartedAt\": expected an integer, found a timestamp";
        QTest::newRow("line not a map") << QVariantMap{{"items", QVariantList{qint64(1)}}}
                                        << "Type error in \"items[0]\": expected a map, found an integer";
        QTest::newRow("real kot") << QVariantMap{{"items", QVariantList{QVariantMap{{"kotNumber", 2.0}}}}}
                                  << "Type error in \"items[0].kotNumber\": expected an integer, found a real number";
        QTest::newRow("updatedAt millis") << QVariantMap{{"updatedAt", qint64(5)}}
                                          << "Type error in \"updatedAt\": expected a timestamp, found an integer";
    }

    void wrongKindFails()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        const auto o = OrderModel::fromFirestore("o", doc);
        QVERIFY(!o.ok());
        QCOMPARE(o.error(), message);
    }

    void derivedValues_data()
    {
        QTest::addColumn<QList<OrderItem>>("items");
        QTest::addColumn<double>("total");
        QTest::addColumn<qint64>("itemCount");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("served");
        // An order without lines counts as neither ready nor served, though a plain "all of them"
        // test over an empty list would say true.
        QTest::newRow("no lines") << QList<OrderItem>() << 0.0 << qint64(0) << false << false;
        // 120 * 2 + 35.5 * 1 = 275.5, and itemCount adds quantities, 2 + 1 = 3, not lines.
        QTest::newRow("two lines") << QList<OrderItem>{line(120, 2), line(35.5, 1)} << 275.5 << qint64(3) << false
                                   << false;
        // A served line also counts as ready, so one served and one ready line make the order
        // ready but not served.
        QTest::newRow("served and ready")
            << QList<OrderItem>{line(10, 1, OrderItemStatus::served), line(10, 1, OrderItemStatus::ready)} << 20.0
            << qint64(2) << true << false;
        QTest::newRow("all served") << QList<OrderItem>{line(10, 1, OrderItemStatus::served)} << 10.0 << qint64(1)
                                    << true << true;
    }

    void derivedValues()
    {
        QFETCH(QList<OrderItem>, items);
        QFETCH(double, total);
        QFETCH(qint64, itemCount);
        QFETCH(bool, ready);
        QFETCH(bool, served);
        OrderModel o;
        o.items = items;
        QCOMPARE(o.total(), total);
        QCOMPARE(o.itemCount(), itemCount);
        QCOMPARE(o.allItemsReady(), ready);
        QCOMPARE(o.allItemsServed(), served);
    }

    void copyWithMovesUpdatedAt()
    {
        FakeClock clock(Timestamp::fromMicroseconds(kPlaced.microsecondsSinceEpoch() + 60000000));
        const OrderModel o = fullOrder();
        // Even an empty set of changes moves updatedAt to the clock's time.
        const OrderModel same = o.copyWith({}, clock);
        QCOMPARE(same.updatedAt, clock.now());
        QCOMPARE(same.items, o.items);
        QCOMPARE(same.currentKotNumber, o.currentKotNumber);
        // Elapsed time runs from createdAt: counting from updatedAt, which is 5 microseconds
        // later, would give 59999995.
        QCOMPARE(o.elapsedMicroseconds(clock), qint64(60000000));
        // Designated initialisers must follow the declaration order of the members, so new ones
        // cannot be added here in just any order.
        const OrderModel next = o.copyWith({.currentKotNumber = 3, .items = QList<OrderItem>{line(5, 1)}}, clock);
        QCOMPARE(next.currentKotNumber, 3);
        QCOMPARE(next.items.size(), 1);
        QCOMPARE(next.notes, o.notes);
        QCOMPARE(next.createdAt, o.createdAt);
    }

    void lineCopyAndCart()
    {
        const OrderItem item = fullOrder().items.first();
        const OrderItem copy = item.copyWith({.quantity = 4, .status = OrderItemStatus::ready});
        QCOMPARE(copy.quantity, 4);
        QCOMPARE(copy.status, OrderItemStatus::ready);
        QCOMPARE(copy.itemNotes, item.itemNotes);
        QCOMPARE(copy.kotNumber, item.kotNumber);
        QCOMPARE(copy.preparationStartedAt, item.preparationStartedAt);
        QCOMPARE(item.copyWith({.itemNotes = QString("no onion")}).itemNotes, QString("no onion"));
        // The line's notes, KOT number and status have no place in the expected cart item, which
        // is made of five values.
        QCOMPARE(item.toCartItem(), (CartItem{"p", "Paneer Tikka", 120, 2, "plate"}));
    }

    void enumDisplay()
    {
        QCOMPARE(enumLabel(OrderType::dineIn), QString("Dine-in"));
        QCOMPARE(enumEmoji(OrderType::delivery), QString("🛵"));
        QCOMPARE(enumLabel(OrderStatus::cancelled), QString("Cancelled"));
        QCOMPARE(enumEmoji(OrderStatus::served), QString("🍽️"));
        QCOMPARE(enumLabel(OrderItemStatus::served), QString("Served"));
        QCOMPARE(enumDebugText(OrderStatus::billed), QString("OrderStatus.billed"));
    }
};

QTEST_GUILESS_MAIN(TestOrderModel)
#include "tst_order_model.moc"
