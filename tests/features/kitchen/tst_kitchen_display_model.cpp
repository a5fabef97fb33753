/*
 * Drives the kitchen display's view-model against a demo store and checks what the page would
 * show. A test seeds orders whose ages are set against the fake clock, opens the page model, which
 * reads them from the store, then taps a line, advances the clock or changes an order and looks at
 * the result. Store updates reach the model through the event loop, so those checks wait, while
 * ages and colours follow the clock at once. Every test and data row gets a new store, till and
 * model.
 */
#include "features/orders/order_tills.h"

#include "core/widgets/snack_bar_host.h"
#include "features/kitchen/screens/kitchen_display_screen_model.h"
#include "features/permissions/permission_test_store.h"

#include <QSignalSpy>
#include <QtTest>

// The kitchen display's view-model on a fake clock: ages and overdue marks, card colours and
// columns, taps that move lines on, and a list that changes row by row.
class KitchenDisplayModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    std::unique_ptr<Till> m_till;
    std::unique_ptr<KitchenDisplayScreenModel> m_model;

    Till& till() { return *m_till; }
    FakeClock& clock() { return m_store->clock; }

    // An order placed `seconds` ago.
    void seedOrder(const QString& id, qint64 secondsAgo, bool rush = false, bool vip = false,
                   QList<OrderItem> items = {line("p1", "Dal", 120.0), line("p2", "Naan", 40.0, 2)})
    {
        // The creation time is counted back from the fake clock, so an age is exact to the second
        // however slowly the test runs. The number comes from the age, 560 for an order 60 seconds
        // old, so orders seeded less than 100 seconds apart get different numbers.
        OrderModel order;
        order.id = id;
        order.orderNumber = 500 + secondsAgo % 100;
        order.items = items;
        order.isRush = rush;
        order.isVip = vip;
        order.createdAt = Timestamp::fromMicroseconds(clock().now().microsecondsSinceEpoch() - secondsAgo * 1'000'000);
        order.updatedAt = order.createdAt;
        till().seed("orders/" + id, order.toFirestore());
    }

    // Hands out the order in the QVariant form the model's per-card methods take. It is a copy of
    // the order as it stands now, so tests call this again after each change; an order no longer
    // on display gives an invalid QVariant.
    QVariant shown(const QString& id) const
    {
        for (const OrderModel& order : m_model->shownOrders()) {
            if (order.id == id)
                return QVariant::fromValue(order);
        }
        return {};
    }

    // Orders must be seeded first, and a till must already be signed in as the test needs. The
    // wait spins the event loop until the expected number of cards has arrived.
    void openPage(int orders)
    {
        m_model = std::make_unique<KitchenDisplayScreenModel>(till().context->services());
        QTRY_COMPARE(m_model->shownOrders().size(), orders);
    }

private slots:
    void init()
    {
        // The till is built on the store and the page model on the till's services, so they are
        // made in this order and cleanup() releases them the other way round.
        m_store = std::make_unique<SharedStore>(Engine::demo);
        m_till = std::make_unique<Till>(*m_store, QStringLiteral("kitchen"));
        seedStore(till());
    }

    void cleanup()
    {
        m_model.reset();
        m_till.reset();
        m_store.reset();
    }

    void fifteenMinutesMakesAnOrderOverdue()
    {
        // 899 seconds, one short of the limit. The age is cut down to full minutes, so it reads
        // 14m and not 15m.
        seedOrder("o1", 14 * 60 + 59);
        openPage(1);
        QCOMPARE(m_model->countText(), QString("1 orders"));
        QVERIFY(!m_model->isOverdue(shown("o1")));
        QCOMPARE(m_model->ageText(shown("o1")), QString("14m"));
        QCOMPARE(m_model->headerColor(shown("o1")), QColor("#388E3C"));
        QCOMPARE(m_model->borderWidth(shown("o1")), 1.0);
        QSignalSpy redrawn(m_model.get(), &KitchenDisplayScreenModel::redrawn);
        // At exactly 900 seconds the order counts as overdue, so the limit itself is included.
        clock().advance(std::chrono::seconds(1));
        QVERIFY(m_model->isOverdue(shown("o1")));
        QCOMPARE(m_model->headerColor(shown("o1")), QColor("#C62828"));
        QCOMPARE(m_model->borderColor(shown("o1")), QColor("#F44336"));
        QCOMPARE(m_model->borderWidth(shown("o1")), 2.5);
        QCOMPARE(m_model->ageColor(shown("o1")), QColor("#EF9A9A"));
        // The colours above are worked out from the clock when asked, but the page is told to
        // redraw only every so often. One second after opening no signal has come; the next 29
        // bring it to 30 seconds and exactly one. The count is read without waiting, so advancing
        // the clock must deliver the tick itself.
        QCOMPARE(redrawn.count(), 0);
        clock().advance(std::chrono::seconds(29));
        QCOMPARE(redrawn.count(), 1);
    }

    void agesReadInMinutesThenHours_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("age");
        // The two rows lie on either side of the hour: 59 minutes stay in minutes, and 75 become 1
        // hour and the remaining 15.
        QTest::newRow("59 minutes") << qint64(59) << "59m";
        QTest::newRow("75 minutes") << qint64(75) << "1h 15m";
    }

    void agesReadInMinutesThenHours()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, age);
        seedOrder("o1", minutes * 60);
        openPage(1);
        QCOMPARE(m_model->ageText(shown("o1")), age);
    }

    void bordersMarkRushVipAndOverdue_data()
    {
        QTest::addColumn<bool>("rush");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<qreal>("width");
        // Two minutes is well inside the limit and twenty is past it, so each mark is tried with
        // and without being overdue. Rush and overdue share a border colour, but a VIP order keeps
        // its own when overdue, so VIP takes precedence there. A plain order has the thin border
        // in the header's colour.
        QTest::newRow("rush") << true << false << qint64(2) << QColor("#F44336") << 2.5;
        QTest::newRow("rush and overdue") << true << false << qint64(20) << QColor("#F44336") << 2.5;
        QTest::newRow("VIP") << false << true << qint64(2) << QColor("#FFA000") << 2.5;
        QTest::newRow("VIP, overdue") << false << true << qint64(20) << QColor("#FFA000") << 2.5;
        QTest::newRow("plain") << false << false << qint64(2) << QColor("#388E3C") << 1.0;
    }

    void bordersMarkRushVipAndOverdue()
    {
        QFETCH(bool, rush);
        QFETCH(bool, vip);
        QFETCH(qint64, minutes);
        QFETCH(QColor, border);
        QFETCH(qreal, width);
        seedOrder("o1", minutes * 60, rush, vip);
        openPage(1);
        QCOMPARE(m_model->borderColor(shown("o1")), border);
        QCOMPARE(m_model->borderWidth(shown("o1")), width);
    }

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        // 480 is tried from both sides, 479 giving one column and 480 two; the rows for 700 and
        // 1100 check that those widths already belong to the wider layout.
        QTest::newRow("479") << 479.0 << 1;
        QTest::newRow("480") << 480.0 << 2;
        QTest::newRow("700") << 700.0 << 3;
        QTest::newRow("1100") << 1100.0 << 4;
    }

    void columnsFollowTheWidth()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        // A static function of the width alone, so no order or page is needed.
        QCOMPARE(KitchenDisplayScreenModel::columnsFor(width), columns);
    }

    void tapsMoveLinesOn()
    {
        seedOrder("o1", 60, false, false,
                  {line("p1", "Dal", 120.0), line("p2", "Naan", 40.0, 2, OrderItemStatus::ready)});
        openPage(1);
        // This tap must change nothing. It is sent first and checked only after the other line's
        // change has arrived, so a wrong move would have had time to show.
        m_model->advanceLine("o1", 1);   // ready: stays
        m_model->advanceLine("o1", 0);
        QTRY_COMPARE(m_model->shownOrders().at(0).items.at(0).status, OrderItemStatus::preparing);
        // One line in preparation moves the whole order to preparing, and the header colour
        // follows the order's status.
        QCOMPARE(m_model->shownOrders().at(0).status, OrderStatus::preparing);
        QCOMPARE(m_model->headerColor(shown("o1")), QColor("#EF6C00"));
        QCOMPARE(m_model->shownOrders().at(0).items.at(1).status, OrderItemStatus::ready);
        m_model->advanceLine("o1", 0);
        // Every line ready: the order is ready and leaves the kitchen.
        QTRY_COMPARE(m_model->shownOrders().size(), 0);
        QCOMPARE(m_model->status(), ScreenModel::Status::Empty);
    }

    void allReadyRemovesTheCard()
    {
        seedOrder("o1", 60);
        seedOrder("o2", 30);
        openPage(2);
        // The older order, placed 60 seconds ago against 30, comes first.
        QCOMPARE(m_model->shownOrders().at(0).id, QString("o1"));
        m_model->markAllReady("o1");
        QTRY_COMPARE(m_model->shownOrders().size(), 1);
        QCOMPARE(m_model->shownOrders().at(0).id, QString("o2"));
    }

    void oneChangeSignalsOneRow()
    {
        seedOrder("o1", 90);
        seedOrder("o2", 60);
        seedOrder("o3", 30);
        openPage(3);
        RecordListModel* rows = m_model->orders();
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        // The change is made through the order service and not through the page, so the page
        // learns of it from the store, as it would from another till.
        till().run(till().orders().updateItemStatus("o2", 0, OrderItemStatus::preparing));
        QTRY_COMPARE(changed.count(), 1);
        // Lets any further signal arrive before counting again; without this a second dataChanged
        // just behind the first would go unseen.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        // The first and last changed index are both row 1, the middle of the three by age, so the
        // signal covers that one card. Together with no reset, insert or removal, this shows the
        // list is updated in place and not rebuilt.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        QCOMPARE(reset.count() + inserted.count() + removed.count(), 0);
    }

    void aRefusedTapShowsTheDenial()
    {
        seedOrder("o1", 60);
        // The role is stored before the sign-in, and both come before the page opens, so the page
        // runs as the accountant from its first read. That role may still see the order, and only
        // the tap is refused.
        till().seed("members/member1", memberRecord(StoreRole::accountant).toFirestore());
        till().signIn(QStringLiteral("member1"));
        openPage(1);
        m_model->advanceLine("o1", 0);
        QTRY_VERIFY(m_model->snackBar()->showing());
        QVERIFY2(m_model->snackBar()->text().startsWith("You do not have permission to "),
                 qPrintable(m_model->snackBar()->text()));
        QCOMPARE(m_model->snackBar()->tone(), SnackBarTone::error);
        // The line must still be pending, so a refused tap leaves no change on the card.
        QCOMPARE(m_model->shownOrders().at(0).items.at(0).status, OrderItemStatus::pending);
    }

    void anEmptyKitchen()
    {
        openPage(0);
        // A count of zero can already hold before the first answer from the store, so opening the
        // page proves nothing here; the wait for the Empty status does.
        QTRY_COMPARE(m_model->status(), ScreenModel::Status::Empty);
        QCOMPARE(m_model->countText(), QString("0 orders"));
    }
};

QTEST_MAIN(KitchenDisplayModelTest)
#include "tst_kitchen_display_model.moc"
