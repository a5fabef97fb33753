/*
 * Runs two tills against one shared store and checks that a change made through one reaches both
 * the store and the other till's screen models. Each test starts from a new store seeded through
 * till A, then drives screen models on either till. Time on the store's clock moves only when
 * runUntil advances it here, so waits for traffic between the tills go through that helper.
 * Results are read from a grid or plan, or from the store itself.
 */
#include "../orders/order_tills.h"

#include "features/billing/screens/order_billing_screen_model.h"
#include "features/orders/screens/new_order_screen_model.h"
#include "features/tables/screens/table_layout_editor_model.h"
#include "features/tables/screens/tables_screen_model.h"
#include "core/modules/service_set.h"
#include "features/orders/services/order_service.h"

#include <QSignalSpy>
#include <QtTest>

// Two tills of one store, each with its own cache and link to the store of record: the floor
// plan on one while orders run on the other, and each till's tables grid following the other's
// changes.
class TablesTwoTillsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    // Both tills are built on a reference to m_store, so they are declared after it: members are
    // destroyed in reverse order and the store goes last.
    std::unique_ptr<Till> m_a;
    std::unique_ptr<Till> m_b;

    // Alternates up to 10 ms of real event processing with a 250 ms step of the store's clock, so
    // seconds counts store time. The default of 60 gives 240 rounds, roughly 2.4 real seconds at
    // worst. The closing call to done() covers a condition met by the last step.
    template <typename Done>
    bool runUntil(Done done, int seconds = 60)
    {
        for (int second = 0; second < seconds * 4; ++second) {
            if (QTest::qWaitFor(done, 10))
                return true;
            m_store->clock.advance(std::chrono::milliseconds(250));
        }
        return done();
    }

    // Places a one-item order through till B's order screen and returns it as till B reads it
    // back. Failures throw because the QtTest check macros return without a value, which a
    // function returning an OrderModel can't do.
    OrderModel placeOnTillB(const QString& tableId, const QString& tableName)
    {
        NewOrderScreenModel taking(m_b->context->services());
        taking.setTableId(tableId);
        taking.setTableName(tableName);
        if (!runUntil([&] { return taking.status() == ScreenModel::Status::Ready && taking.allowed(); }, 10))
            throw std::runtime_error(qPrintable(QStringLiteral("the menu did not load: %1 %2 %3")
                                                    .arg(int(taking.status())).arg(taking.allowed()).arg(taking.errorText())));
        taking.addProduct("dal");
        // The spy is connected before placeOrder(), or a signal sent during the call would be
        // missed.
        QSignalSpy placed(&taking, &NewOrderScreenModel::placed);
        taking.placeOrder();
        if (!runUntil([&] { return placed.size() == 1; }))
            throw std::runtime_error("the order was not placed");
        // Taking the first document works while a test places a single order; a second one would
        // make the choice depend on the query's order.
        const QuerySnapshot orders = m_b->run(m_b->orders().orders().get());
        return *m_b->run(m_b->orders().getOrder(orders.docs().at(0).id()));
    }

    // Gives null when the grid has no such table. Callers dereference the result at once, so they
    // first wait for both tables to load.
    const TableModel* shown(const TablesScreenModel& grid, const QString& id)
    {
        for (const TableModel& table : grid.shownTables())
            if (table.id == id)
                return &table;
        return nullptr;
    }

    // Reads the store directly, past both tills' caches, so it shows what really arrived. The
    // table must already exist there.
    TableModel inStore(const QString& id)
    {
        return TableModel::fromFirestore(id, m_store->store->read(storePath + "tables/" + id)->data).take();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<SharedStore>(Engine::cloud);
        m_a = std::make_unique<Till>(*m_store, QStringLiteral("tillA"));
        m_b = std::make_unique<Till>(*m_store, QStringLiteral("tillB"));
        seedStore(*m_a);
        m_a->seed("products/dal", {{"name", "Dal Makhani"}, {"price", 180.0}, {"unit", "piece"}});
        m_a->settle();
    }

    void cleanup()
    {
        // The tills go before the store they refer to.
        m_b.reset();
        m_a.reset();
        m_store.reset();
    }

    void aDragOnTillAWhileTillBPlacesAnOrderKeepsTheTableOccupied()
    {
        TableLayoutEditorModel plan(m_a->context->services());
        QTRY_COMPARE(plan.shownTables().size(), 2);
        plan.toggleLock();
        // Till A's copy of the table is the free one; the drop goes out as the order comes in.
        m_a->link->setDelay(std::chrono::milliseconds(1500));
        m_b->link->setDelay(std::chrono::milliseconds(1000));
        // The drop point is stored as fractions of the plan's size: 400 of 1000 across is 0.4 and
        // 150 of 600 down is 0.25, the values compared below.
        plan.drop("t1", 400, 150, 1000, 600);
        const OrderModel order = placeOnTillB("t1", "Table 1");
        m_a->link->setDelay(std::chrono::milliseconds(0));
        m_b->link->setDelay(std::chrono::milliseconds(0));
        m_a->settle();
        m_b->settle();
        // Both writes must survive on the same table: the order's status and id, and the drop's
        // position. A drop that wrote back till A's whole copy would make the table free again.
        const TableModel table = inStore("t1");
        QCOMPARE(table.status, TableStatus::occupied);
        QCOMPARE(table.currentOrderId, std::optional<QString>(order.id));
        QCOMPARE(table.posX, std::optional<double>(0.4));
        QCOMPARE(table.posY, std::optional<double>(0.25));
        // The plan on till A has to pick up the occupied status while keeping its own drop, so
        // this comparison retries.
        QTRY_COMPARE(plan.shownTables().at(0).status, TableStatus::occupied);
        QCOMPARE(plan.shownTables().at(0).posX, std::optional<double>(0.4));
    }

    void aReservationAndABillOnTillBShowOnTillA()
    {
        TablesScreenModel gridA(m_a->context->services());
        TablesScreenModel gridB(m_b->context->services());
        QTRY_COMPARE(gridA.shownTables().size(), 2);
        QTRY_COMPARE(gridB.shownTables().size(), 2);

        gridB.sheetAction("t2", "reserve");
        QVERIFY(runUntil([&] { return shown(gridA, "t2")->status == TableStatus::reserved; }));
        QCOMPARE(gridA.countOf(TableStatus::reserved), qint64(1));

        const OrderModel order = placeOnTillB("t1", "Table 1");
        QVERIFY(runUntil([&] { return shown(gridA, "t1")->status == TableStatus::occupied; }));
        QCOMPARE(shown(gridA, "t1")->currentOrderId, std::optional<QString>(order.id));
        // The spy is read straight after the tap, so the push has to be emitted within tapTable()
        // itself.
        QSignalSpy pushed(&gridA, &TablesScreenModel::pushRequested);
        gridA.tapTable("t1");
        QCOMPARE(pushed.at(0).at(0).toString(), "/orders/" + order.id + "?tableId=t1");

        m_b->run(m_b->orders().markAllItemsServed(order.id));
        OrderBillingScreenModel billing(m_b->context->services());
        billing.setOrderId(order.id);
        // The bill is requested only once the screen has loaded and reports that one can be
        // created.
        QVERIFY(runUntil([&] { return billing.status() == ScreenModel::Status::Ready && billing.canCreate(); }));
        QSignalSpy generated(&billing, &OrderBillingScreenModel::billGenerated);
        billing.generateBill();
        QVERIFY2(runUntil([&] { return generated.size() == 1; }), qPrintable(billing.snackBar()->text()));
        QVERIFY(runUntil([&] { return shown(gridA, "t1")->status == TableStatus::available; }));
        QCOMPARE(shown(gridA, "t1")->currentOrderId, std::nullopt);
        // Table t2 is still reserved from the first step, so t1 is the only one counted as
        // available.
        QCOMPARE(gridA.countOf(TableStatus::available), qint64(1));
        QCOMPARE(gridA.countOf(TableStatus::occupied), qint64(0));
        QCOMPARE(inStore("t1").status, TableStatus::available);
    }
};

// Supplies main() and runs the private slots, with init() and cleanup() around each test. The moc
// include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TablesTwoTillsTest)
#include "tst_tables_two_tills.moc"
