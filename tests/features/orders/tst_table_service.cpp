/*
 * Drives the table service against a till's store and checks what was written by reading the
 * tables back, not by trusting the call's result. Every test runs once for each engine row, with
 * the fixture opened before it and closed after it. The tests lean on tables t1 and t2, which the
 * fixture provides on floor 0, so new tables go on other floors. The provider tests cover the
 * floors, the filtered list and the status counts, both live and on empty input.
 */
#include "order_tills.h"

#include "features/tables/providers/table_providers.h"
#include "models/read_record.h"
#include "core/modules/service_set.h"
#include "features/tables/services/table_service.h"

#include <QtTest>

// The table service and its providers on both engines: ranges, status changes, edits that
// leave the status alone, floors and the status summary.
class TableServiceTest : public QObject
{
    Q_OBJECT

private:
    OneTillPerEngine m_fixture;

    Till& till() { return *m_fixture.till; }

    // Sorted by number, so callers can compare the result with an ascending list directly.
    QList<TableModel> tables()
    {
        const QuerySnapshot snapshot = till().run(till().tables().tables().orderBy(FieldPath("number")).get());
        return readRecords<TableModel>(snapshot);
    }

    // Reads the collection afresh on each call, so a test sees the state after its last write. An
    // unknown id throws instead of giving a default table that might pass a check.
    TableModel table(const QString& id)
    {
        for (const TableModel& t : tables()) {
            if (t.id == id)
                return t;
        }
        throw std::runtime_error("no such table");
    }

private slots:
    // Rows added in initTestCase_data are global: Qt Test repeats each test function, with its own
    // data rows, for each of them, and init() fetches the engine from there.
    void initTestCase_data() { OneTillPerEngine::addEngines(); }

    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        m_fixture.open(engine);
    }

    void cleanup() { m_fixture.close(); }

    void rangesCreateOneTablePerNumber_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QList<qint64>>("created");
        QTest::newRow("three") << qint64(5) << qint64(7) << QList<qint64>{5, 6, 7};
        QTest::newRow("first equal to last") << qint64(9) << qint64(9) << QList<qint64>{9};
        // A range that runs backwards is no error: it creates nothing.
        QTest::newRow("first above last") << qint64(9) << qint64(8) << QList<qint64>{};
        // All in one millisecond of the test's clock: ids that differ only in four random digits.
        QList<qint64> thousand;
        for (qint64 number = 1; number <= 1000; ++number)
            thousand.append(number);
        QTest::newRow("a thousand in one go") << qint64(1) << qint64(1000) << thousand;
    }

    void rangesCreateOneTablePerNumber()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(QList<qint64>, created);
        till().run(till().tables().createBulkTables(6, 1, first, last));
        QList<qint64> numbers;
        QSet<QString> ids;
        for (const TableModel& t : tables()) {
            // The new tables are all made on floor 1, so this leaves out the ones the fixture put
            // there.
            if (t.floor != 1)
                continue;
            numbers.append(t.number);
            ids.insert(t.id);
            QVERIFY(t.id.startsWith("table_"));
            QVERIFY(!t.label);
            QCOMPARE(t.capacity, qint64(6));
            QCOMPARE(t.status, TableStatus::available);
        }
        QCOMPARE(numbers, created);
        // The set drops repeats, so equal sizes mean that no two tables share an id.
        QCOMPARE(ids.size(), created.size());
    }

    void createdTableIsAvailableWithoutAnOrder()
    {
        const TableModel made = till().run(till().tables().createTable(12, QStringLiteral("Patio"), 4, 2));
        const TableModel stored = table(made.id);
        QCOMPARE(stored.displayName(), QString("Patio"));
        QCOMPARE(stored.status, TableStatus::available);
        QVERIFY(!stored.currentOrderId);
        // Creation leaves updatedAt unset; the status change in the next test is what fills it.
        QVERIFY(!stored.updatedAt);
    }

    void availableClearsTheOrderLink()
    {
        till().run(till().tables().updateTableStatus("t1", TableStatus::occupied, QStringLiteral("order_1")));
        QCOMPARE(table("t1").currentOrderId, std::optional<QString>("order_1"));
        // An order id is passed on purpose: with the available status it must be dropped, and the
        // old link to order_1 cleared as well.
        till().run(till().tables().updateTableStatus("t1", TableStatus::available, QStringLiteral("order_2")));
        const TableModel freed = table("t1");
        QCOMPARE(freed.status, TableStatus::available);
        QVERIFY(!freed.currentOrderId);
        QVERIFY(freed.updatedAt);
    }

    void anEditNeverWritesTheStatus()
    {
        // Taken while the table is free, so this copy goes stale once the order arrives. If the
        // edit wrote it back whole, the table would turn available and lose order_1.
        const TableModel copy = table("t1");
        // An order occupies the table after the editor took its copy.
        till().run(till().tables().setTableStatus("t1", TableStatus::occupied, QStringLiteral("order_1")));
        TableModel::Changes changes;
        changes.capacity = 8;
        changes.posX = 0.25;
        changes.posY = 0.5;
        // copyWith carries over the old status along with the new capacity and position, so it is
        // updateTable that has to leave the status and the order link out of its write.
        const TableModel edited = copy.copyWith(changes);
        till().run(till().tables().updateTable(edited));
        const TableModel stored = table("t1");
        QCOMPARE(stored.capacity, qint64(8));
        QCOMPARE(stored.posX, std::optional<double>(0.25));
        QCOMPARE(stored.status, TableStatus::occupied);
        QCOMPARE(stored.currentOrderId, std::optional<QString>("order_1"));
    }

    void serversAreAssignedAndUnassigned()
    {
        till().run(till().tables().assignServer("t2", "s1", "Ravi"));
        QCOMPARE(table("t2").assignedServerName, std::optional<QString>("Ravi"));
        till().run(till().tables().assignServer("t2", "", ""));
        // Unassigning keeps both fields present: the optionals still hold a value instead of
        // becoming nullopt.
        QCOMPARE(table("t2").assignedServerId, std::optional<QString>(""));
        QCOMPARE(table("t2").assignedServerName, std::optional<QString>(""));
    }

    void providersGiveFloorsTheFilterAndTheSummary()
    {
        till().seed("tables/t3", {{"number", qint64(3)}, {"floor", qint64(2)}, {"status", "reserved"}});
        // A status the model does not know is read as available, which makes the count below
        // three: t1, t2 and this one.
        till().seed("tables/t4", {{"number", qint64(4)}, {"floor", qint64(2)}, {"status", "somethingElse"}});
        ProviderScope& scope = till().context->providers();
        ProviderHandle<AvailableFloorsProvider> floors = scope.watch<AvailableFloorsProvider>();
        ProviderHandle<TableStatusSummaryProvider> summary = scope.watch<TableStatusSummaryProvider>();
        ProviderHandle<FilteredTablesProvider> filtered = scope.watch<FilteredTablesProvider>();
        QVERIFY(QTest::qWaitFor([&] { return floors->value().size() == 2 && filtered->value().size() == 4; }, 5000));
        QCOMPARE(floors->value(), (QList<qint64>{0, 2}));
        // Statuses that no table has are still listed, with zero.
        const QMap<TableStatus, qint64> counts{{TableStatus::available, 3}, {TableStatus::occupied, 0},
                                               {TableStatus::reserved, 1}, {TableStatus::billing, 0}};
        QCOMPARE(summary->value(), counts);

        scope.watch<SelectedFloorProvider>()->select(2);
        // Waiting for loading to end as well keeps a value shown in mid-reload from being taken
        // for the final one. Floor 2 holds t3 and t4.
        QVERIFY(QTest::qWaitFor([&] { return filtered->value().size() == 2 && !filtered->isLoading(); }, 5000));
        // No table is on floor 7, so the list empties, while the summary still counts three
        // available: it covers all floors, whichever is selected.
        scope.watch<SelectedFloorProvider>()->select(7);
        QVERIFY(QTest::qWaitFor([&] { return filtered->value().isEmpty() && !filtered->isLoading(); }, 5000));
        QCOMPARE(summary->value().value(TableStatus::available), qint64(3));
        scope.watch<SelectedFloorProvider>()->select(std::nullopt);
    }

    void noTablesNoFloors()
    {
        QCOMPARE(AvailableFloorsProvider::floorsOf({}), QList<qint64>{});
        const QMap<TableStatus, qint64> empty = TableStatusSummaryProvider::summaryOf({});
        // The size is what proves that all four statuses are present, since QMap::value() gives 0
        // for a missing key too.
        QCOMPARE(empty.size(), 4);
        QCOMPARE(empty.value(TableStatus::billing), qint64(0));
    }
};

QTEST_MAIN(TableServiceTest)
#include "tst_table_service.moc"
