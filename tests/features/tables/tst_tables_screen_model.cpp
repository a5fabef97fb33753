/*
 * Runs the models of the tables page and the server dialog without a window, along with the table
 * service beneath them. Each test or data row starts with a fresh demo store from init(), seeds
 * its tables, signs in a member if rights matter, and then takes a loaded model from page(). Taps
 * and menu choices come back as signals caught by spies; writes are followed into the store or
 * back into the shown list. Refusals are tested at two levels, in the model and in the service
 * called directly.
 */
#include "../orders/order_tills.h"

#include "core/widgets/snack_bar_host.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/permission_center.h"
#include "features/tables/screens/server_choice_model.h"
#include "features/tables/screens/tables_screen_model.h"

#include <QSignalSpy>
#include <QtTest>

// The data tables below have TableStatus columns, and QtTest handles column values through their
// meta type.
Q_DECLARE_METATYPE(TableStatus)

// The tables page without QML: counts, floors, density and grid arithmetic, the chooser, what
// a card's tap and long press start, and the server dialog's list.
class TablesScreenModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    // Built on m_store and therefore declared after it, so that it is destroyed before it.
    std::unique_ptr<Till> m_till;

    Till& till() { return *m_till; }

    // Entries in more are inserted last and replace defaults of the same name; every table seeded
    // here has a capacity of 4 unless more says otherwise.
    void seedTable(const QString& id, qint64 number, qint64 floor, TableStatus status = TableStatus::available,
                   const QVariantMap& more = {})
    {
        QVariantMap data{{"number", number}, {"capacity", qint64(4)}, {"floor", floor}, {"status", enumName(status)}};
        data.insert(more);
        till().seed("tables/" + id, data);
    }

    // Grants the listed rights and no others through customOnly. A second call overwrites the same
    // member record, which is how tests take a right away while a page is open.
    void signInMember(const PermissionMap& rights)
    {
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = rights;
        till().seed("members/member1", member.toFirestore());
        till().signIn(QStringLiteral("member1"));
    }

    std::unique_ptr<TablesScreenModel> page()
    {
        auto model = std::make_unique<TablesScreenModel>(till().context->services());
        // Waits for the tables and the rights, because the menus depend on both. An empty store
        // counts as loaded. A timeout only warns, since QVERIFY cannot be used in a function that
        // returns a value.
        if (!QTest::qWaitFor([&] { return model->status() != ScreenModel::Status::Loading && model->resolved(); }, 5000))
            qWarning("the tables or the rights did not load");
        return model;
    }

    // Gives an empty map when the document is missing, so field checks need no test of their own
    // for that.
    QVariantMap stored(const QString& id) { return till().stored("tables/" + id).value_or(QVariantMap()); }

private slots:
    void init()
    {
        m_store = std::make_unique<SharedStore>(Engine::demo);
        m_till = std::make_unique<Till>(*m_store, QStringLiteral("till"));
        till().run(till().db().doc(QStringLiteral("users/store1")).set({{"shopName", "Spice Route"}, {"ownerUid", "owner1"}}));
    }

    // The till goes before the store it was built on. One test also calls this by hand, and QtTest
    // then calls it again at the end of the row.
    void cleanup()
    {
        m_till.reset();
        m_store.reset();
    }

    void anEmptyStoreShowsZerosAndTheEmptyState()
    {
        auto model = page();
        QCOMPARE(model->status(), ScreenModel::Status::Empty);
        for (TableStatus status : {TableStatus::available, TableStatus::occupied, TableStatus::reserved, TableStatus::billing})
            QCOMPARE(model->countOf(status), qint64(0));
        // All four chips are there even with nothing to count; their order is fixed, with Occupied
        // second.
        QCOMPARE(model->statusChips().size(), 4);
        QCOMPARE(model->statusChips().at(1).toMap().value("label").toString(), QString("Occupied"));
        // With no tables there is no floor to choose and nothing to edit or delete, yet adding
        // must stay possible.
        QVERIFY(!model->showsFloorSelector());
        QVERIFY(!model->showsActionsMenu());
        QVERIFY(model->canCreate());
    }

    void countsCoverEveryFloorWhateverTheFilter()
    {
        seedTable("t1", 1, 0);
        seedTable("t2", 2, 1, TableStatus::occupied, {{"currentOrderId", "o1"}});
        seedTable("t3", 3, 1, TableStatus::reserved);
        seedTable("t4", 4, -1, TableStatus::billing);
        auto model = page();
        // The index counts the entries of the selector: 0 is all floors, then -1, 0 and 1 in
        // rising order, so 3 means floor 1 with t2 and t3.
        model->chooseFloor(3);
        QTRY_COMPARE(model->shownTables().size(), 2);
        QCOMPARE(model->floorIndex(), 3);
        // t1 and t4 stand on other floors and are still counted.
        QCOMPARE(model->countOf(TableStatus::available), qint64(1));
        QCOMPARE(model->countOf(TableStatus::occupied), qint64(1));
        QCOMPARE(model->countOf(TableStatus::reserved), qint64(1));
        QCOMPARE(model->countOf(TableStatus::billing), qint64(1));
        model->chooseFloor(0);
        QTRY_COMPARE(model->shownTables().size(), 4);
    }

    void densityCycles_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<int>>("counts");
        // Each list ends with its first number again, so the last press proves that the cycle
        // starts over.
        QTest::newRow("wide window") << qreal(1280) << QList<int>{4, 6, 8, 10, 4};
        QTest::newRow("tablet") << qreal(600) << QList<int>{4, 6, 8, 10, 4};
        // 599 is the last width treated as a phone, with its own steps of 2, 3 and 4 columns.
        QTest::newRow("phone") << qreal(599) << QList<int>{2, 3, 4, 2};
    }
    void densityCycles()
    {
        QFETCH(qreal, width);
        QFETCH(QList<int>, counts);
        auto model = page();
        for (qsizetype press = 0; press < counts.size(); ++press) {
            QCOMPARE(model->columnsFor(width), counts.at(press));
            // The last number has no successor to announce, so the tip and the press are left out
            // there: five numbers need four presses.
            if (press + 1 < counts.size()) {
                QCOMPARE(model->densityTip(width), QStringLiteral("Grid: %1 columns. Change to %2 columns")
                                                       .arg(counts.at(press)).arg(counts.at(press + 1)));
                model->cycleDensity(width);
            }
        }
        // The other width class keeps its own count.
        QCOMPARE(model->columnsFor(width < 600 ? 1280 : 400), width < 600 ? 4 : 2);
    }

    // From 1024 on, the width alone moves the controls. Below that they move only when the shell
    // already shows a header, as in the row at 400.
    void controlsGoWhereThePageIsHeaded_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("shellHeader");
        QTest::addColumn<bool>("inStatusBar");
        QTest::newRow("1000 without a shell header") << qreal(1000) << false << false;
        QTest::newRow("1023") << qreal(1023) << false << false;
        QTest::newRow("1024") << qreal(1024) << false << true;
        QTest::newRow("400 under the shell's header") << qreal(400) << true << true;
    }
    void controlsGoWhereThePageIsHeaded()
    {
        QFETCH(qreal, width);
        QFETCH(bool, shellHeader);
        QFETCH(bool, inStatusBar);
        QCOMPARE(TablesScreenModel::controlsInStatusBar(width, shellHeader), inStatusBar);
    }

    void gridArithmetic_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("textScale");
        QTest::addColumn<qreal>("gridWidth");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<qreal>("cardHeight");
        QTest::addColumn<bool>("dense");
        // 10 × 96 + 2 × 16 + 9 × 12 = 1100; cells of 96 keep the least height.
        QTest::newRow("10 columns in 900") << qreal(900) << 10 << qreal(1) << qreal(1100) << true << qreal(148) << false;
        // (1280 − 32 − 36) / 4 = 303, / 1.1 = 275.45…
        QTest::newRow("4 columns in 1280") << qreal(1280) << 4 << qreal(1) << qreal(1280) << false << qreal(303 / 1.1) << false;
        // The exact fit: (1100 - 32 - 108) / 10 = 96, the least cell width, so one pixel less
        // would make the grid scroll. 96 / 1.1 is about 87, so the least height of 148 holds.
        QTest::newRow("10 columns in 1100 fit") << qreal(1100) << 10 << qreal(1) << qreal(1100) << false << qreal(148) << false;
        // The least height grows with the text: 148 × 1.5 = 222. The cells are (1280 - 32 - 108) /
        // 10 = 114 wide, and 114 / 1.1 stays below that.
        QTest::newRow("large text on a wide grid") << qreal(1280) << 10 << qreal(1.5) << qreal(1280) << false << qreal(222) << false;
        QTest::newRow("phone, 2 columns") << qreal(400) << 2 << qreal(1) << qreal(400) << false << qreal(148) << false;
        // A phone's grid keeps to the page's width however small the cells get; the dense flag
        // marks these cards instead.
        QTest::newRow("phone, 4 columns never scrolls") << qreal(300) << 4 << qreal(1.2) << qreal(300) << false << qreal(148 * 1.2) << true;
    }
    void gridArithmetic()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, textScale);
        QFETCH(qreal, gridWidth);
        QFETCH(bool, scrolls);
        QFETCH(qreal, cardHeight);
        QFETCH(bool, dense);
        const TableGridLayout layout = TableGridLayout::of(width, columns, textScale);
        QCOMPARE(layout.width, gridWidth);
        QCOMPARE(layout.scrolls, scrolls);
        // Compared with a margin because 303 / 1.1 has no exact value in binary.
        QVERIFY2(qAbs(layout.cardHeight - cardHeight) < 0.001, qPrintable(QString::number(layout.cardHeight)));
        QCOMPARE(layout.dense, dense);
        // Cells, the gap at both sides and the spaces between columns must add up to the grid's
        // width, or cards would be cut off or leave a hole. For 4 columns in 1280: 4 × 303 + 32 +
        // 36 = 1280.
        const qreal used = columns * layout.cellWidth + 2 * layout.gap + (columns - 1) * layout.spacing;
        QVERIFY(qAbs(used - layout.width) < 0.001);
    }

    void floorsAreLabelledAndChosen()
    {
        seedTable("t1", 1, 0);
        seedTable("t2", 2, 1);
        seedTable("t3", 3, -2);
        auto model = page();
        QTRY_VERIFY(model->showsFloorSelector());
        // Floors are listed from lowest to highest whatever the order of the tables; 0 is named
        // Ground Floor and a negative number keeps its sign.
        QCOMPARE(model->floorLabels(), (QStringList{"All Floors", "Floor -2", "Ground Floor", "Floor 1"}));
        QCOMPARE(model->floorIndex(), 0);
        // Index 1 is the first real floor, here -2, and not the floor numbered 1.
        model->chooseFloor(1);
        QTRY_COMPARE(model->shownTables().size(), 1);
        QCOMPARE(model->shownTables().at(0).id, QString("t3"));
    }

    void aFloorWithoutTablesFallsBackToAllFloors()
    {
        seedTable("t1", 1, 0);
        seedTable("t2", 2, 1);
        auto model = page();
        // With floors 0 and 1, index 2 is floor 1, where t2 is the only table.
        model->chooseFloor(2);
        QTRY_COMPARE(model->shownTables().size(), 1);
        till().run(till().tables().deleteTable("t2"));
        // One table was shown before the delete too: wait for the one that is left.
        QTRY_VERIFY(model->shownTables().size() == 1 && model->shownTables().at(0).id == QString("t1"));
        QTRY_COMPARE(model->floorIndex(), 0);
        // The choice held in the provider is cleared as well. A lowered index alone would leave
        // the old floor chosen for whoever reads the provider.
        QCOMPARE(till().context->providers().find<SelectedFloorProvider>()->value(), std::nullopt);
        QCOMPARE(model->shownTables().at(0).id, QString("t1"));
        // Only one floor is left, so there is nothing to choose between.
        QVERIFY(!model->showsFloorSelector());
    }

    void theDeleteChooserOffersOnlyFreeTables()
    {
        seedTable("t1", 1, 0);
        seedTable("t2", 2, 0, TableStatus::occupied, {{"currentOrderId", "o1"}});
        auto model = page();
        QTRY_COMPARE(model->shownTables().size(), 2);
        QVERIFY(model->showsActionsMenu());
        // Tables that cannot be deleted stay in the list, disabled and with the reason in place of
        // their capacity.
        const QVariantList rows = model->chooserRows("delete");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value("enabled").toBool(), true);
        QCOMPARE(rows.at(0).toMap().value("detail").toString(), QString("Capacity 4"));
        QCOMPARE(rows.at(1).toMap().value("enabled").toBool(), false);
        QCOMPARE(rows.at(1).toMap().value("detail").toString(), QString("Only available tables can be deleted"));
        // Editing has no such limit: the occupied table can be chosen too.
        for (const QVariant& row : model->chooserRows("edit"))
            QVERIFY(row.toMap().value("enabled").toBool());

        QSignalSpy confirm(model.get(), &TablesScreenModel::deleteConfirmationRequested);
        // The model checks the status again when a table is chosen, so a disabled row that is
        // chosen anyway asks for nothing.
        model->chooseTable("delete", "t2");
        QCOMPARE(confirm.size(), 0);
        // Choosing only asks for the confirmation; the table is removed by the deleteTable() call
        // further down.
        model->chooseTable("delete", "t1");
        QCOMPARE(confirm.size(), 1);
        QCOMPARE(confirm.at(0).at(1).toString(), QString("Delete Table 1? This cannot be undone."));
        model->deleteTable("t1");
        QTRY_COMPARE(model->shownTables().size(), 1);
    }

    // The service keeps to available tables itself, on both engines and offline, whatever the
    // page offered.
    void theServiceDeletesOnlyAnAvailableTable_data()
    {
        // Four statuses in three settings give twelve rows. Only "available" may be deleted, and
        // the setting must make no difference to that.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("deleted");
        const QList<std::pair<const char*, bool>> statuses{
            {"available", true}, {"occupied", false}, {"reserved", false}, {"billing", false}};
        for (const auto& [status, deleted] : statuses) {
            QTest::addRow("demo, %s", status) << Engine::demo << false << QString::fromLatin1(status) << deleted;
            QTest::addRow("cloud, %s", status) << Engine::cloud << false << QString::fromLatin1(status) << deleted;
            QTest::addRow("cloud offline, %s", status) << Engine::cloud << true << QString::fromLatin1(status) << deleted;
        }
    }
    void theServiceDeletesOnlyAnAvailableTable()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, offline);
        QFETCH(QString, status);
        QFETCH(bool, deleted);
        // init() has already opened a demo store, but the row names its own engine. Till and store
        // are dropped in that order before new ones are built.
        cleanup();
        m_store = std::make_unique<SharedStore>(engine);
        m_till = std::make_unique<Till>(*m_store, QStringLiteral("till"));
        seedStore(till());
        till().seed("tables/t3", {{"number", qint64(3)}, {"status", status}});
        // The seeded tables must have reached the store before the link is cut, or the offline
        // rows would start from an unfinished write.
        till().settle();
        till().cutLink(offline);
        // The probe watches the task without waiting for it: offline, the removal cannot finish
        // until the link is back.
        TaskProbe<void> removal(till().tables().deleteTable("t3"));
        if (deleted) {
            // Offline the removal waits in the queue; the device's copy goes at once.
            QTRY_VERIFY(!till().stored("tables/t3"));
            // Makes a difference only in the offline rows; the queued removal can now reach the
            // store and the task can end.
            till().cutLink(false);
            ClockRuns::finish(removal, m_store->clock);
            QVERIFY2(!removal.hasError(), qPrintable(removal.errorText()));
            till().settle();
        } else {
            // In the offline rows the link is still cut here, so the refusal has to come from what
            // the device itself knows.
            ClockRuns::finish(removal, m_store->clock);
            QVERIFY2(removal.errorText().contains(TableService::onlyAvailableDeleted), qPrintable(removal.errorText()));
        }
        // Not every engine has a store behind the till, so this copy is checked only where there
        // is one.
        if (m_store->store) {
            const std::optional<StoredDocument> held = m_store->store->read(storePath + "tables/t3");
            QCOMPARE(held.has_value(), !deleted);
        }
        // A refused delete must leave the till's own copy in place with its status unchanged.
        if (!deleted)
            QCOMPARE(till().stored("tables/t3")->value("status").toString(), status);
    }

    // Each right adds just its own entry, and without an entry the menu itself is gone.
    void theMenusFollowTheRights_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("menu");
        QTest::newRow("view only") << QStringList{"view"} << QStringList{} << false;
        QTest::newRow("update") << QStringList{"view", "update"} << QStringList{"edit"} << true;
        QTest::newRow("delete") << QStringList{"view", "delete"} << QStringList{"delete"} << true;
    }
    void theMenusFollowTheRights()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, entries);
        QFETCH(bool, menu);
        seedTable("t1", 1, 0);
        signInMember({{"/tables", actions}});
        auto model = page();
        QTRY_COMPARE(model->shownTables().size(), 1);
        QCOMPARE(model->showsActionsMenu(), menu);
        QStringList keys;
        for (const QVariant& entry : model->actionEntries())
            keys.append(entry.toMap().value("key").toString());
        QCOMPARE(keys, entries);
        QVERIFY(!model->canCreate());
        // None of the rows grants creating, so asking for the form must end in the refusal
        // message.
        model->requestAdd();
        QCOMPARE(model->snackBar()->text(), PermissionCenter::deniedActionMessage("/tables", PermissionAction::create));
    }

    void aDeleteAfterTheRightWentIsRefused()
    {
        seedTable("t1", 1, 0);
        signInMember({{"/tables", {"view", "delete"}}});
        auto model = page();
        QTRY_COMPARE(model->shownTables().size(), 1);
        // The right goes while the confirmation is open.
        signInMember({{"/tables", {"view"}}});
        // The new rights reach the open page with a delay; deleting earlier would test the old
        // ones.
        QTRY_VERIFY(!model->canDelete());
        model->deleteTable("t1");
        QCOMPARE(model->snackBar()->text(), PermissionCenter::deniedActionMessage("/tables", PermissionAction::delete_));
        QVERIFY(till().stored("tables/t1"));
        // The same delete sent straight to the service must fail with the same text, so the rule
        // does not hang on the page.
        QCOMPARE(till().failure(till().tables().deleteTable("t1")),
                 PermissionCenter::deniedActionMessage("/tables", PermissionAction::delete_));
        QVERIFY(till().stored("tables/t1"));
    }

    // A blank route means that the dialog is expected instead, and a filled one that no dialog may
    // appear.
    void cardTapsRouteByStatus_data()
    {
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("dialogText");
        QTest::newRow("available") << TableStatus::available << QString() << QString()
                                   << "/orders/new?tableId=t1&tableName=Table%201" << QString();
        // The label takes the place of "Table 1" in the route, and its blank is written as %20 to
        // keep the address valid.
        QTest::newRow("a blank in the label") << TableStatus::available << QString() << "Window Seat"
                                              << "/orders/new?tableId=t1&tableName=Window%20Seat" << QString();
        // A linked order decides the route. The same address results for occupied, reserved and
        // billing, and it carries no table name.
        QTest::newRow("occupied with its order") << TableStatus::occupied << "o9" << QString() << "/orders/o9?tableId=t1"
                                                 << QString();
        QTest::newRow("reserved with an order") << TableStatus::reserved << "o9" << QString() << "/orders/o9?tableId=t1"
                                                << QString();
        QTest::newRow("billing with an order") << TableStatus::billing << "o9" << QString() << "/orders/o9?tableId=t1"
                                               << QString();
        // Nothing can be opened without an order, so the tap asks what to do; the text names the
        // table's status.
        QTest::newRow("occupied without an order")
            << TableStatus::occupied << QString() << QString() << QString()
            << "This table is marked as occupied but has no linked order.\n"
               "Would you like to start a new order or mark it as available?";
        QTest::newRow("reserved without an order")
            << TableStatus::reserved << QString() << QString() << QString()
            << "This table is marked as reserved but has no linked order.\n"
               "Would you like to start a new order or mark it as available?";
    }
    void cardTapsRouteByStatus()
    {
        QFETCH(TableStatus, status);
        QFETCH(QString, orderId);
        QFETCH(QString, label);
        QFETCH(QString, route);
        QFETCH(QString, dialogText);
        QVariantMap more;
        // Blank columns are left out, so the document lacks the field instead of holding an empty
        // text.
        if (!orderId.isEmpty())
            more.insert("currentOrderId", orderId);
        if (!label.isEmpty())
            more.insert("label", label);
        seedTable("t1", 1, 0, status, more);
        auto model = page();
        QTRY_COMPARE(model->shownTables().size(), 1);
        QSignalSpy pushed(model.get(), &TablesScreenModel::pushRequested);
        QSignalSpy dialog(model.get(), &TablesScreenModel::noOrderDialogRequested);
        model->tapTable("t1");
        if (!route.isEmpty()) {
            QCOMPARE(pushed.size(), 1);
            QCOMPARE(pushed.at(0).at(0).toString(), route);
            QCOMPARE(dialog.size(), 0);
            // Ends the rows that have a route; what follows concerns only tables without an order.
            return;
        }
        QCOMPARE(pushed.size(), 0);
        QCOMPARE(dialog.size(), 1);
        QCOMPARE(dialog.at(0).at(1).toString(), QString("Table 1 has no active order"));
        QCOMPARE(dialog.at(0).at(2).toString(), dialogText);
        // The dialog's first way out leads to the same route as tapping a free table.
        model->startOrder("t1");
        QCOMPARE(pushed.at(0).at(0).toString(), QString("/orders/new?tableId=t1&tableName=Table%201"));
        // The second way out changes the stored table. The order field must then be null or
        // absent, and isNull() accepts either.
        model->markAvailable("t1");
        QTRY_COMPARE(stored("t1").value("status").toString(), QString("available"));
        QVERIFY(stored("t1").value("currentOrderId").isNull());
    }

    void theSheetNeedsTheUpdateRight_data()
    {
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<QStringList>("entries");
        // The status decides the first entry: a free table can be reserved and a reserved one
        // freed. Assigning a server is offered for every status.
        QTest::newRow("available") << TableStatus::available << QStringList{"reserve", "assign"};
        QTest::newRow("reserved") << TableStatus::reserved << QStringList{"free", "assign"};
        QTest::newRow("occupied") << TableStatus::occupied << QStringList{"assign"};
        QTest::newRow("billing") << TableStatus::billing << QStringList{"assign"};
    }
    void theSheetNeedsTheUpdateRight()
    {
        QFETCH(TableStatus, status);
        QFETCH(QStringList, entries);
        // All rows carry an order, so the tap at the end leads to a route and not to the dialog
        // for tables without one.
        seedTable("t1", 1, 0, status, {{"currentOrderId", "o1"}});
        auto model = page();
        QTRY_COMPARE(model->shownTables().size(), 1);
        QStringList keys;
        for (const QVariant& entry : model->sheetEntries("t1"))
            keys.append(entry.toMap().value("key").toString());
        QCOMPARE(keys, entries);

        signInMember({{"/tables", {"view"}}});
        QTRY_VERIFY(!model->canUpdate());
        // Both kinds of entry write to the table, so without the update right the sheet has
        // nothing to offer.
        QVERIFY(model->sheetEntries("t1").isEmpty());
        QSignalSpy pushed(model.get(), &TablesScreenModel::pushRequested);
        // A tap needs no update right: a member who may only view still gets to the order page.
        model->tapTable("t1");
        QCOMPARE(pushed.size(), 1);
    }

    void reservingAndFreeingGoThroughTheGuard()
    {
        seedTable("t1", 1, 0);
        auto model = page();
        QTRY_COMPARE(model->shownTables().size(), 1);
        // The keys are those that sheetEntries() hands out, so this is the same path as a press in
        // the sheet.
        model->sheetAction("t1", "reserve");
        // Waits for the shown list and not just the document, so that the next action starts from
        // the new status.
        QTRY_COMPARE(model->shownTables().at(0).status, TableStatus::reserved);
        model->sheetAction("t1", "free");
        QTRY_COMPARE(model->shownTables().at(0).status, TableStatus::available);

        // Without the right the service itself refuses, whatever a page offers.
        signInMember({{"/tables", {"view"}}});
        QTRY_VERIFY(!model->canUpdate());
        // Called past the model; failure() gives the error text, which must equal the message the
        // page shows.
        QCOMPARE(till().failure(till().tables().updateTableStatus("t1", TableStatus::reserved)),
                 PermissionCenter::deniedActionMessage("/tables", PermissionAction::update));
        QCOMPARE(till().failure(till().tables().assignServer("t1", "s1", "Ravi")),
                 PermissionCenter::deniedActionMessage("/tables", PermissionAction::update));
        model->sheetAction("t1", "reserve");
        QCOMPARE(model->snackBar()->text(), PermissionCenter::deniedActionMessage("/tables", PermissionAction::update));
        // Neither the service calls nor the sheet action may have left a trace in the document.
        QCOMPARE(stored("t1").value("status").toString(), QString("available"));
    }

    void theServerDialogListsActiveStaffAndUnassigns()
    {
        seedTable("t1", 1, 0);
        // Opened before any staff exists, so the dialog has to report an empty list instead of
        // loading on.
        ServerChoiceModel empty(till().context->services());
        QTRY_COMPARE(empty.status(), ScreenModel::Status::Empty);

        const auto staff = [](const QString& name, bool active, StaffRole role) {
            QVariantMap data{{"name", name}, {"isActive", active}, {"role", enumName(role)}};
            return data;
        };
        till().seed("staff/s1", staff("ravi", true, StaffRole::waiter));
        till().seed("staff/s2", staff("Zoya", true, StaffRole::cashier));
        // Anil is the inactive one and must be missing from the list.
        till().seed("staff/s3", staff("Anil", false, StaffRole::chef));
        auto model = page();
        QTRY_COMPARE(model->shownTables().size(), 1);
        QSignalSpy asked(model.get(), &TablesScreenModel::serverDialogRequested);
        model->sheetAction("t1", "assign");
        QCOMPARE(asked.size(), 1);

        ServerChoiceModel choice(till().context->services());
        // The signal's first argument is the table itself, handed to the dialog's model unchanged.
        choice.setTable(asked.at(0).at(0));
        QCOMPARE(choice.title(), QString("Assign Server to Table 1"));
        QTRY_COMPARE(choice.status(), ScreenModel::Status::Ready);
        QStringList names;
        for (const StaffModel& member : choice.shownStaff())
            names.append(member.name);
        // Capitals sort before small letters, so "Zoya" stands ahead of "ravi".
        QCOMPARE(names, (QStringList{"Zoya", "ravi"}));
        // The table has never had a server, so there is no assignment to take back.
        QVERIFY(!choice.showsUnassign());

        model->assignServer("t1", "s2", "Zoya");
        QTRY_COMPARE(stored("t1").value("assignedServerId").toString(), QString("s2"));
        QTRY_COMPARE(model->shownTables().at(0).assignedServerId, std::optional<QString>("s2"));
        // The dialog's model answers for the table it was given, so it gets the current one again
        // after each change.
        choice.setTable(model->tableOf("t1"));
        QCOMPARE(choice.assignedServerId(), QString("s2"));
        QVERIFY(choice.showsUnassign());

        // A blank id and name take the server away. The field stays in the document as an empty
        // text and is not removed.
        model->assignServer("t1", "", "");
        QTRY_COMPARE(model->shownTables().at(0).assignedServerId, std::optional<QString>(""));
        QVERIFY(stored("t1").contains("assignedServerId"));
        QCOMPARE(stored("t1").value("assignedServerName").toString(), QString());
        choice.setTable(model->tableOf("t1"));
        QCOMPARE(choice.assignedServerId(), QString());
        // Still true, because the check goes by the field being there and not by its having a
        // value.
        QVERIFY(choice.showsUnassign());
    }
};

QTEST_MAIN(TablesScreenModelTest)
#include "tst_tables_screen_model.moc"
