/*
 * Takes the table form's model from typed text to the documents in the store, without a window. A
 * test first calls open() for a fresh store and till, then gets a model, fills its fields and
 * saves. The outcome shows in three places: the error texts on the model, the closeRequested
 * signal, and the tables read back through the till. Time runs on the store's clock, so the
 * offline wait is moved forward by hand.
 */
#include "../orders/order_tills.h"

#include "core/widgets/snack_bar_host.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/permission_center.h"
#include "features/tables/screens/add_table_dialog_model.h"
#include "core/modules/service_set.h"
#include "features/tables/services/table_service.h"

#include <QSignalSpy>
#include <QtTest>

// The add and edit form: its checks, what each way of saving stores, the offline single add and
// the refusals.
class AddTableDialogModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    // Declared after m_store because the till is built on that store; members are destroyed in
    // reverse order, so the till goes first.
    std::unique_ptr<Till> m_till;

    // Usable only after open(); until then the pointer is null.
    Till& till() { return *m_till; }

    // Call it once per test: a second call would replace the store while the till built on the old
    // one still exists.
    void open(Engine engine)
    {
        m_store = std::make_unique<SharedStore>(engine);
        m_till = std::make_unique<Till>(*m_store, QStringLiteral("till"));
        till().run(till().db().doc(QStringLiteral("users/store1")).set({{"shopName", "Spice Route"}, {"ownerUid", "owner1"}}));
    }

    // An invalid QVariant leaves the form adding a new table; a valid one holds the TableModel to
    // edit.
    std::unique_ptr<AddTableDialogModel> form(const QVariant& table = {})
    {
        auto model = std::make_unique<AddTableDialogModel>(till().context->services());
        model->setSnackBar(&m_messages);
        if (table.isValid())
            model->setTable(table);
        // A slow load only warns here, since QVERIFY returns without a value and cannot stand in a
        // function that returns one. The test then fails on its own checks.
        if (!QTest::qWaitFor([&] { return model->maySave(); }, 5000))
            qWarning("the rights did not load");
        return model;
    }

    // Saves and waits until the form is done saving, moving the shared clock while it waits.
    void saveAndWait(AddTableDialogModel& model)
    {
        model.save();
        // Each round gives the event loop up to 10 ms, then moves the clock 250 ms if the save is
        // still running. 200 rounds cover 50 s of store time in about 2 s. The loop gives up
        // silently, so callers check the close signal.
        for (int step = 0; step < 200 && model.saving(); ++step) {
            if (!QTest::qWaitFor([&] { return !model.saving(); }, 10))
                m_store->clock.advance(std::chrono::milliseconds(250));
        }
    }

    // Ordered by number, so the result can be compared as a list: table 10 comes after table 9.
    QList<TableModel> storedTables()
    {
        QList<TableModel> tables;
        const QuerySnapshot snapshot = till().run(till().tables().tables().orderBy(FieldPath("number")).get());
        for (const DocumentSnapshot& document : snapshot.docs())
            tables.append(TableModel::fromFirestore(document.id(), *document.data()).take());
        return tables;
    }

    // The models get a pointer to this host, so it has to outlive them; they are locals of the
    // tests.
    SnackBarHost m_messages;

private slots:
    void cleanup()
    {
        // The host is shared by all tests, so a message left over would be read by the next one.
        m_messages.dismiss();
        m_till.reset();
        m_store.reset();
    }

    void startValues()
    {
        open(Engine::demo);
        auto adding = form();
        QCOMPARE(adding->title(), QString("Add Table"));
        QCOMPARE(adding->saveText(), QString("Add"));
        QCOMPARE(adding->property("capacity").toString(), QString("4"));
        QCOMPARE(adding->property("floor").toString(), QString("0"));
        QCOMPARE(adding->property("number").toString(), QString());
        QVERIFY(!adding->bulk());
    }

    // One list of six texts serves both ways of saving; a row leaves blank what its way does not
    // use.
    void checksAndWhatIsStored_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QStringList>("fields"); // number, label, from, to, capacity, floor
        QTest::addColumn<QStringList>("errors"); // number, from, to, capacity
        QTest::addColumn<QStringList>("stored"); // "number|label|capacity|floor" per table
        // Four blanks in the order of the errors column. The test takes exactly this list to mean
        // that the form is valid and closes.
        const QStringList none{"", "", "", ""};
        QTest::newRow("one table") << false << QStringList{"7", "Window Seat", "", "", "6", "1"} << none
                                   << QStringList{"7|Window Seat|6|1"};
        // A single space is kept as a label, while an empty text stores no label at all, shown as
        // "-" in the other rows.
        QTest::newRow("a blank label is stored") << false << QStringList{"8", " ", "", "", "4", "0"} << none
                                                 << QStringList{"8| |4|0"};
        // Floor has no error of its own: text that is no number becomes 0 and the save goes on.
        QTest::newRow("letters in Floor save 0") << false << QStringList{"9", "", "", "", "4", "up"} << none
                                                 << QStringList{"9|-|4|0"};
        // The checks ask for a whole number but set no lower bound, so 0, -2 and -1 are stored as
        // typed.
        QTest::newRow("zero and negative numbers pass") << false << QStringList{"0", "", "", "", "-2", "-1"} << none
                                                        << QStringList{"0|-|-2|-1"};
        QTest::newRow("letters in Capacity") << false << QStringList{"9", "", "", "", "four", "0"}
                                             << QStringList{"", "", "", "Number"} << QStringList{};
        QTest::newRow("3.5 as the number") << false << QStringList{"3.5", "", "", "", "4", "0"}
                                           << QStringList{"Enter a number", "", "", ""} << QStringList{};
        // Two spaces count as blank. Both errors appear after one save, so the checks do not stop
        // at the first.
        QTest::newRow("a blank number") << false << QStringList{"  ", "", "", "", "", "0"}
                                        << QStringList{"Required", "", "", "Required"} << QStringList{};
        // Both ends are included, which makes ten tables, each with the same capacity and floor.
        QTest::newRow("1 to 10 in one go") << true << QStringList{"", "", "1", "10", "2", "3"} << none
                                           << QStringList{"1|-|2|3", "2|-|2|3", "3|-|2|3", "4|-|2|3", "5|-|2|3",
                                                          "6|-|2|3", "7|-|2|3", "8|-|2|3", "9|-|2|3", "10|-|2|3"};
        // A reversed range passes the checks: the form closes as after a save, with no table
        // written.
        QTest::newRow("from 5 to 3 creates nothing") << true << QStringList{"", "", "5", "3", "4", "0"} << none
                                                     << QStringList{};
        QTest::newRow("3.5 as the last number") << true << QStringList{"", "", "1", "3.5", "4", "0"}
                                                << QStringList{"", "", "Number", ""} << QStringList{};
        // The "x" in the number field raises no error, because a range save does not check that
        // field.
        QTest::newRow("a range without a first number") << true << QStringList{"x", "", "", "3", "4", "0"}
                                                        << QStringList{"", "Required", "", ""} << QStringList{};
    }
    void checksAndWhatIsStored()
    {
        QFETCH(bool, bulk);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, stored);
        open(Engine::demo);
        auto model = form();
        model->setBulk(bulk);
        model->setFields(fields.at(0), fields.at(1), fields.at(4), fields.at(5));
        model->setRange(fields.at(2), fields.at(3));
        // The spy has to listen before the save, or the close signal would be missed.
        QSignalSpy closed(model.get(), &AddTableDialogModel::closeRequested);
        saveAndWait(*model);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{model->numberError(), model->bulkFromError(), model->bulkToError(), model->capacityError()}),
                 errors);
        const bool valid = errors == QStringList{"", "", "", ""};
        QCOMPARE(closed.size(), valid ? 1 : 0);
        QStringList found;
        for (const TableModel& table : storedTables()) {
            found.append(QStringLiteral("%1|%2|%3|%4")
                             .arg(table.number)
                             .arg(table.label.value_or(QStringLiteral("-")))
                             .arg(table.capacity)
                             .arg(table.floor));
            QCOMPARE(table.status, TableStatus::available);
        }
        QCOMPARE(found, stored);
    }

    void editingKeepsWhatTheFormDoesNotShow()
    {
        open(Engine::demo);
        // Status, order and place have no field in the form, so an edit that wrote the whole
        // document anew would lose them.
        till().seed("tables/t1", {{"number", qint64(1)}, {"label", "Patio"}, {"capacity", qint64(4)}, {"floor", qint64(0)},
                                  {"status", "occupied"}, {"currentOrderId", "o1"}, {"posX", 0.5}, {"posY", 0.25}});
        const QVariant table = QVariant::fromValue(TableModel::fromFirestore("t1", *till().stored("tables/t1")).take());
        auto model = form(table);
        QCOMPARE(model->title(), QString("Edit Table"));
        QCOMPARE(model->saveText(), QString("Save"));
        QCOMPARE(model->property("label").toString(), QString("Patio"));
        // The emptied label is removed instead of stored as "", so the name falls back to "Table
        // 12".
        model->setFields("12", "", "6", "2");
        QSignalSpy closed(model.get(), &AddTableDialogModel::closeRequested);
        saveAndWait(*model);
        QCOMPARE(closed.size(), 1);
        const QList<TableModel> tables = storedTables();
        // Still one document: the changed number updates t1 and adds no second table.
        QCOMPARE(tables.size(), 1);
        const TableModel& edited = tables.at(0);
        QCOMPARE(edited.number, qint64(12));
        QCOMPARE(edited.label, std::nullopt);
        QCOMPARE(edited.displayName(), QString("Table 12"));
        QCOMPARE(edited.capacity, qint64(6));
        QCOMPARE(edited.floor, qint64(2));
        QCOMPARE(edited.status, TableStatus::occupied);
        QCOMPARE(edited.currentOrderId, std::optional<QString>("o1"));
        QCOMPARE(edited.posX, std::optional<double>(0.5));
    }

    void aSingleAddOfflineIsSavedOfflineAfterTenSeconds()
    {
        open(Engine::cloud);
        till().settle();
        auto model = form();
        model->setFields("5", "", "4", "0");
        // The link is cut only after form() has waited for the rights, which have to load first.
        till().cutLink(true);
        QSignalSpy closed(model.get(), &AddTableDialogModel::closeRequested);
        const Timestamp started = m_store->clock.now();
        saveAndWait(*model);
        QCOMPARE(closed.size(), 1);
        // Ten seconds on the store's clock, at least 40 rounds of 250 ms in saveAndWait(), and
        // well under a second of real time.
        QVERIFY(m_store->clock.now().microsecondsSinceEpoch() - started.microsecondsSinceEpoch() >= 10'000'000);
        QCOMPARE(m_messages.text(), QString("Saved offline, will sync when online."));
        QCOMPARE(m_messages.duration(), std::optional<std::chrono::milliseconds>(2000));
        // The table waits in the device's copy and reaches the store with the link.
        QCOMPARE(storedTables().size(), 1);
        till().cutLink(false);
        till().settle();
        // Reads the shared store directly, past the till's own copy, to prove that the table has
        // arrived there.
        QCOMPARE(m_store->store->read(storePath + "tables/" + storedTables().at(0).id).has_value(), true);
    }

    void withoutTheRightNothingIsSaved()
    {
        open(Engine::demo);
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        // Viewing and updating are granted but not creating, the one right that adding needs.
        member.permissions = {{"/tables", {"view", "update"}}};
        till().seed("members/member1", member.toFirestore());
        till().signIn(QStringLiteral("member1"));
        // Built by hand, since form() would wait five seconds for a maySave() that stays false
        // here.
        AddTableDialogModel model(till().context->services());
        model.setSnackBar(&m_messages);
        // maySave() is false before the rights have loaded too, so the next check means something
        // only once they are resolved.
        QTRY_VERIFY(till().context->providers().find<RoutePermissionProvider>("/tables")->value().resolved);
        QVERIFY(!model.maySave());
        model.setFields("5", "", "4", "0");
        QSignalSpy closed(&model, &AddTableDialogModel::closeRequested);
        // A refused save ends within the call, so there is nothing to wait for and no clock to
        // move.
        model.save();
        QCOMPARE(m_messages.text(), PermissionCenter::deniedActionMessage("/tables", PermissionAction::create));
        QCOMPARE(closed.size(), 0);
        QVERIFY(!model.saving());
        QVERIFY(storedTables().isEmpty());
    }
};

QTEST_MAIN(AddTableDialogModelTest)
#include "tst_add_table_dialog_model.moc"
