/*
 * Drives the order detail page's model directly and checks it against the stored documents. A test
 * seeds an order or table, may sign in a member with narrow rights, and then calls page(), which
 * builds the model and waits for the order and the rights to load. After that it calls the model's
 * actions and looks at three places: the model's own state and signals, the snack bars, and the
 * store. Navigation signals are expected at once, while stored changes come back later and are
 * waited for with QTRY macros. Refusals appear on the page's snack bar while it stays open, and on
 * the shell's when the action leaves the page.
 */
#include "order_tills.h"

#include "core/widgets/snack_bar_host.h"
#include "features/orders/screens/order_detail_screen_model.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/permission_center.h"

#include <QSignalSpy>
#include <QtTest>

using LineStates = QList<OrderItemStatus>;
// Needed so that QTest::addColumn and QFETCH can store these types in the data tables.
Q_DECLARE_METATYPE(LineStates)
Q_DECLARE_METATYPE(OrderStatus)
Q_DECLARE_METATYPE(PermissionAction)

// The order detail page without QML: what its menu and buttons offer by status and rights, the
// lines it shows, the actions it starts and what a refused one says.
class OrderDetailScreenModelTest : public QObject
{
    Q_OBJECT

    OneTillPerEngine m_store;

    // Valid only between init and cleanup, which open and close the fixture around each test and
    // each data row.
    Till& till() { return *m_store.till; }
    // Belongs to the till's context and not to the page, so its text can still be read after the
    // model is destroyed.
    SnackBarHost& shell() { return till().context->shellSnackBar(); }

    // Writes the order status and the line states just as given, without deriving one from the
    // other. The data rows rely on this to build pairs such as a ready order with a pending line.
    void seedOrder(OrderStatus status, const LineStates& states, const QString& id = QStringLiteral("o1"))
    {
        OrderModel order;
        order.id = id;
        order.orderNumber = 42;
        order.orderType = OrderType::dineIn;
        order.tableId = QStringLiteral("t1");
        order.tableName = QStringLiteral("Table 1");
        order.status = status;
        qint64 quantity = 1;
        for (OrderItemStatus state : states)
            order.items.append(line("p" + QString::number(quantity), "Dish " + QString::number(quantity), 100.0,
                                    quantity++, state));
        order.createdAt = Timestamp::fromMicroseconds(m_store.store->clock.now().microsecondsSinceEpoch());
        order.updatedAt = order.createdAt;
        till().seed("orders/" + id, order.toFirestore());
    }

    // The table is occupied by "gone", an order id that is never seeded, which is the state that
    // the missing order view has to repair.
    void seedOccupiedTable()
    {
        till().seed("tables/t1", {{"number", qint64(1)}, {"capacity", qint64(4)}, {"floor", qint64(0)},
                                  {"status", "occupied"}, {"currentOrderId", "gone"}});
    }

    // "member1" with custom rights only.
    void signInMember(const PermissionMap& rights)
    {
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = rights;
        till().seed("members/member1", member.toFirestore());
        till().signIn(QStringLiteral("member1"));
    }

    // Returns a model that has finished loading, owned by the caller. It waits for the order and
    // also for the rights of both routes, because several tests call an action and check its
    // denial on the next line, with no further wait. A timeout gives a warning and still returns
    // the model: QVERIFY contains a plain return and cannot be used in a function that returns a
    // value, so the caller's own checks have to fail instead.
    std::unique_ptr<OrderDetailScreenModel> page(const QString& orderId, const QString& tableId = {})
    {
        auto model = std::make_unique<OrderDetailScreenModel>(till().context->services());
        model->setOrderId(orderId);
        model->setTableId(tableId);
        ProviderScope& scope = till().context->providers();
        // Both ids are set before this wait starts, so what ends the loading is the order asked
        // for.
        if (!QTest::qWaitFor(
                [&] {
                    return model->status() != ScreenModel::Status::Loading
                        && scope.find<RoutePermissionProvider>("/orders")->value().resolved
                        && scope.find<RoutePermissionProvider>("/billing")->value().resolved;
                },
                5000))
            qWarning("the order or the rights did not load");
        return model;
    }

    // A missing document or field gives an empty string, so a polling comparison keeps trying
    // instead of reading an empty optional.
    QString storedStatus(const QString& path) { return till().stored(path).value_or(QVariantMap()).value("status").toString(); }

private slots:
    // Runs before each data row too, so no row sees the orders or the member of the row before.
    void init() { m_store.open(Engine::demo); }

    void cleanup() { m_store.close(); }

    // Each row pairs an order status with line states and gives the menu and buttons they must
    // produce. Bill generation depends on the /billing right as well; the member has the other
    // rights in every row.
    void offersFollowStatusAndRights_data()
    {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<LineStates>("lines");
        QTest::addColumn<bool>("billingRight");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<bool>("markServed");
        QTest::addColumn<bool>("generateBill");
        QTest::addColumn<bool>("editable");

        using S = OrderItemStatus;
        // One line is only ready, yet the bill is offered, because the order's own status already
        // says served. That same status hides Mark Served.
        QTest::newRow("served: no Add Items, no Mark Served, Generate Bill")
            << OrderStatus::served << LineStates{S::ready, S::served} << true
            << QStringList{"generate_bill", "cancel"} << false << true << true;
        // Without the right, the bill goes from both the menu and the button, leaving cancel as
        // the one entry.
        QTest::newRow("served without the create right of /billing")
            << OrderStatus::served << LineStates{S::served} << false << QStringList{"cancel"} << false << false << true;
        // The order still says preparing, so here it is the lines that bring up Mark Served.
        QTest::newRow("every line ready while preparing: Mark Served")
            << OrderStatus::preparing << LineStates{S::ready, S::ready} << true
            << QStringList{"add_items", "cancel"} << true << false << true;
        // The reverse case: the line is not ready, and the order status alone is enough.
        QTest::newRow("ready with a pending line: Mark Served")
            << OrderStatus::ready << LineStates{S::pending} << true << QStringList{"add_items", "cancel"} << true
            << false << true;
        // The two rules overlap: status ready gives Mark Served, and having all lines served gives
        // Generate Bill.
        QTest::newRow("every line served while ready: both")
            << OrderStatus::ready << LineStates{S::served, S::served} << true
            << QStringList{"add_items", "generate_bill", "cancel"} << true << true << true;
        // "Every line is ready" is true of an empty list, so a plain all-of test would offer both
        // buttons here. An order without lines must offer neither.
        QTest::newRow("no lines: neither button")
            << OrderStatus::placed << LineStates{} << true << QStringList{"add_items", "cancel"} << false << false
            << true;
        // Closed orders lose the menu even though the member has every right involved, so status
        // comes before rights. This row and the next also make the lines read-only.
        QTest::newRow("billed: no menu, no buttons, chips")
            << OrderStatus::billed << LineStates{S::served} << true << QStringList{} << false << false << false;
        QTest::newRow("cancelled: no menu, no buttons, chips")
            << OrderStatus::cancelled << LineStates{S::pending} << true << QStringList{} << false << false << false;
    }

    void offersFollowStatusAndRights()
    {
        QFETCH(OrderStatus, status);
        QFETCH(LineStates, lines);
        QFETCH(bool, billingRight);
        QFETCH(QStringList, menu);
        QFETCH(bool, markServed);
        QFETCH(bool, generateBill);
        QFETCH(bool, editable);

        seedOrder(status, lines);
        // The grants are stored under /tables, while page() waits on /orders and the denials name
        // /orders. The add and cancel entries can appear only if the /tables grant also covers the
        // orders route.
        PermissionMap rights{{"/tables", {"view", "update", "delete"}}};
        if (billingRight)
            rights.insert("/billing", {"view", "create"});
        signInMember(rights);
        const auto model = page("o1");
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(model->title(), QString("Order #42"));
        QCOMPARE(model->menuKeys(), menu);
        // The menu button must vanish with the last entry, so an empty menu can never be opened.
        QCOMPARE(model->showsMenu(), !menu.isEmpty());
        QCOMPARE(model->showsMarkServed(), markServed);
        QCOMPARE(model->showsGenerateBill(), generateBill);
        QCOMPARE(model->editable(), editable);
        QCOMPARE(model->shownLines().size(), lines.size());
    }

    // Checks the texts for a takeaway order. The total is 2 × 180 + 3 × 40.5 = 360 + 121.5 =
    // 481.50. The total keeps two decimals, while the line amounts are rounded to whole rupees, so
    // 121.5 shows as ₹122.
    void headLinesAndTotal()
    {
        OrderModel order;
        order.id = "o2";
        order.orderNumber = 7;
        order.orderType = OrderType::takeaway;
        order.status = OrderStatus::preparing;
        order.waiterName = "Asha";
        // Empty notes must not add a head row: the expected list ends with the time placed.
        order.notes = "";
        OrderItem dal = line("dal", "Dal Makhani", 180.0, 2, OrderItemStatus::preparing);
        dal.itemNotes = "no onion";
        // Set on this line only. The other line has no ticket number of its own and is expected to
        // show KOT #1.
        dal.kotNumber = 2;
        order.items = {dal, line("naan", "Butter Naan", 40.5, 3)};
        // QDateTime built from a date and a time is local time, so the page must also show local
        // time to give 09:05 in every zone.
        order.createdAt = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(9, 5)));
        order.updatedAt = order.createdAt;
        till().seed("orders/o2", order.toFirestore());

        const auto model = page("o2");
        // The order has no table name, so the Table row stays and shows N/A. The comparison covers
        // the order of the rows as well.
        QVariantList expected{
            QVariantMap{{"label", "Table"}, {"value", "N/A"}}, QVariantMap{{"label", "Type"}, {"value", "Takeaway"}},
            QVariantMap{{"label", "Status"}, {"value", "Preparing"}}, QVariantMap{{"label", "Waiter"}, {"value", "Asha"}},
            QVariantMap{{"label", "Placed"}, {"value", "09:05"}}};
        QCOMPARE(model->headRows(), expected);
        QCOMPARE(model->totalText(), QString("₹481.50"));
        QCOMPARE(model->shownLines().size(), 2);
        const OrderLineRow first = model->shownLines().at(0);
        QCOMPARE(first.title, QString("2× Dal Makhani"));
        QCOMPARE(first.amountText, QString("₹360 • KOT #2"));
        QCOMPARE(first.notes, QString("no onion"));
        QCOMPARE(first.statusLabel, QString("Preparing"));
        QCOMPARE(first.statusIndex, 1);
        QCOMPARE(first.statusColor, QColor(0xFF, 0x98, 0x00));
        QCOMPARE(model->shownLines().at(1).amountText, QString("₹122 • KOT #1"));
        QCOMPARE(model->cancelQuestion(), QString("Cancel order #7? This cannot be undone."));
    }

    void aLineStateChangeShowsLive()
    {
        seedOrder(OrderStatus::preparing, {OrderItemStatus::ready, OrderItemStatus::pending});
        const auto model = page("o1");
        model->setLineStatus(1, "ready");
        QTRY_COMPARE(model->shownLines().at(1).status, QString("ready"));
        QTRY_VERIFY(model->order() && model->order()->status == OrderStatus::ready);
        QVERIFY(model->showsMarkServed());
        // Back as well as forward.
        model->setLineStatus(0, "pending");
        QTRY_COMPARE(model->shownLines().at(0).status, QString("pending"));
        model->markServed();
        QTRY_VERIFY(model->order() && model->order()->status == OrderStatus::served);
        QCOMPARE(model->shownLines().at(0).status, QString("served"));
        QVERIFY(!model->showsMarkServed());
        // A change that succeeds stays silent.
        QVERIFY(!model->snackBar()->showing());
    }

    void aRefusedLineChangeShowsTheDenial()
    {
        seedOrder(OrderStatus::placed, {OrderItemStatus::pending});
        // View lets the page load the order, but not change a line.
        signInMember({{"/tables", {"view"}}});
        const auto model = page("o1");
        model->setLineStatus(0, "ready");
        QTRY_VERIFY(model->snackBar()->showing());
        QVERIFY2(model->snackBar()->text().startsWith("You do not have permission"), qPrintable(model->snackBar()->text()));
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::error);
        // The stored line is read as well, since the page could show a denial after the write had
        // gone through.
        QCOMPARE(till().stored("orders/o1")->value("items").toList().at(0).toMap().value("status"), QVariant("pending"));
    }

    void actionsLeadWhereTheyShould()
    {
        OrderModel order;
        // The space in the id and the & in the table name are there to test the encoding. Left as
        // they are, the & would cut tableName short and start another query parameter.
        order.id = "o 3";
        order.orderNumber = 12;
        order.tableId = "t1";
        order.tableName = "Patio & Bar";
        order.status = OrderStatus::served;
        order.items = {line("dal", "Dal", 100.0, 1, OrderItemStatus::served)};
        order.createdAt = Timestamp::fromMicroseconds(m_store.store->clock.now().microsecondsSinceEpoch());
        order.updatedAt = order.createdAt;
        till().seed("orders/o 3", order.toFirestore());
        const auto model = page("o 3");
        QSignalSpy pushed(model.get(), &OrderDetailScreenModel::pushRequested);
        QSignalSpy confirm(model.get(), &OrderDetailScreenModel::cancelConfirmationRequested);
        // Works although a served order has no Add Items entry in its menu: handleAction looks at
        // rights, not at what the menu shows.
        model->handleAction("add_items");
        model->handleAction("generate_bill");
        // Cancel asks for confirmation and pushes no route; the order is cancelled by a separate
        // call to cancelOrder.
        model->handleAction("cancel");
        // An unknown action is ignored. The counts below come to two pushes and one confirmation
        // from four calls.
        model->handleAction("nothing");
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed.at(0).at(0).toString(),
                 QString("/orders/new?orderId=o%203&orderNumber=12&tableId=t1&tableName=Patio%20%26%20Bar"));
        QCOMPARE(pushed.at(1).at(0).toString(), QString("/orders/o%203/bill"));
        QCOMPARE(confirm.size(), 1);
    }

    void actionsWithoutTheirRightShowTheDenial_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("route");
        QTest::addColumn<PermissionAction>("right");
        // Each row names the route and right that the denial text has to mention; they differ from
        // the /tables key under which the rights are granted.
        QTest::newRow("add items") << "add_items" << "/orders" << PermissionAction::update;
        QTest::newRow("generate bill") << "generate_bill" << "/billing" << PermissionAction::create;
        QTest::newRow("cancel") << "cancel" << "/orders" << PermissionAction::delete_;
    }

    void actionsWithoutTheirRightShowTheDenial()
    {
        QFETCH(QString, action);
        QFETCH(QString, route);
        QFETCH(PermissionAction, right);
        seedOrder(OrderStatus::placed, {OrderItemStatus::served});
        signInMember({{"/tables", {"view"}}});
        const auto model = page("o1");
        QSignalSpy pushed(model.get(), &OrderDetailScreenModel::pushRequested);
        QSignalSpy confirm(model.get(), &OrderDetailScreenModel::cancelConfirmationRequested);
        model->handleAction(action);
        // Compared without waiting, which works because page() returned with the rights resolved.
        // Had they still been loading, the outcome would depend on timing.
        QCOMPARE(model->snackBar()->text(), PermissionCenter::deniedActionMessage(route, right));
        // The denial takes the place of the action: no navigation, and no question that could lead
        // on to a cancel.
        QCOMPARE(pushed.size(), 0);
        QCOMPARE(confirm.size(), 0);
    }

    void cancellingFreesTheTableAndCloses()
    {
        seedOrder(OrderStatus::placed, {OrderItemStatus::pending});
        // The table names "gone" as its order, not o1, and must still be freed. The release
        // therefore follows the order's own tableId.
        seedOccupiedTable();
        const auto model = page("o1");
        QSignalSpy closed(model.get(), &OrderDetailScreenModel::closeRequested);
        model->cancelOrder();
        // The page asks to close at once, before the write is confirmed; the stored states are
        // polled for after that.
        QCOMPARE(closed.size(), 1);
        QTRY_COMPARE(storedStatus("orders/o1"), QString("cancelled"));
        QTRY_COMPARE(storedStatus("tables/t1"), QString("available"));
        // The model is still alive and listening, so it must turn read-only when the cancelled
        // status comes back.
        QTRY_VERIFY(!model->editable());
        QVERIFY(!model->showsMenu());
        QVERIFY(!shell().showing());
    }

    void aRefusedCancelShowsOnTheShell()
    {
        seedOrder(OrderStatus::placed, {OrderItemStatus::pending});
        signInMember({{"/tables", {"view"}}});
        auto model = page("o1");
        model->cancelOrder();
        // Destroys the page while the cancel may still be running, as closing it would. The
        // refusal must not depend on the model being there, which is why it goes to the shell.
        model.reset();
        QTRY_VERIFY(shell().showing());
        QCOMPARE(shell().text(), PermissionCenter::deniedActionMessage("/orders", PermissionAction::delete_));
        QCOMPARE(storedStatus("orders/o1"), QString("placed"));
    }

    // A missing order leaves something to do only when the page knows its table, so the table id
    // alone decides whether the table actions show.
    void theMissingOrderView_data()
    {
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<bool>("actions");
        QTest::newRow("from the orders list") << QString() << false;
        QTest::newRow("from a table card") << "t1" << true;
    }

    void theMissingOrderView()
    {
        QFETCH(QString, tableId);
        QFETCH(bool, actions);
        const auto model = page("gone", tableId);
        // A missing order counts as Empty, not as an error, and the title falls back to "Order"
        // because there is no number to show.
        QCOMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->title(), QString("Order"));
        QCOMPARE(model->showsTableActions(), actions);
        QVERIFY(!model->showsMenu());
        QVERIFY(!model->showsMarkServed());
        QVERIFY(!model->showsGenerateBill());
    }

    void anOrderThatGoesShowsTheMissingView()
    {
        seedOrder(OrderStatus::placed, {OrderItemStatus::pending});
        const auto model = page("o1", "t1");
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        // Removes the document through the database and not through the model, so the page can
        // learn of it only from its live stream.
        till().run(till().db().doc(storePath + "orders/o1").remove());
        QTRY_COMPARE(model->status(), ScreenModel::Status::Empty);
        // The table id given at opening is still known after the order has gone, so the table can
        // still be freed.
        QVERIFY(model->showsTableActions());
    }

    void startingANewOrderFreesTheTableInPlace()
    {
        seedOccupiedTable();
        const auto model = page("gone", "t1");
        QSignalSpy replaced(model.get(), &OrderDetailScreenModel::replaceRequested);
        model->startNewOrderForTable();
        // Replace and not push, so going back does not return to the missing order. It is
        // signalled before the table's new state is awaited.
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.at(0).at(0).toString(), QString("/orders/new?tableId=t1"));
        QTRY_COMPARE(storedStatus("tables/t1"), QString("available"));
        // The reference may be removed or set to null; both mean that no order holds the table.
        QVERIFY(!till().stored("tables/t1")->contains("currentOrderId")
                || till().stored("tables/t1")->value("currentOrderId").isNull());
    }

    void markingTheTableAvailableGoesBack()
    {
        seedOccupiedTable();
        const auto model = page("gone", "t1");
        QSignalSpy closed(model.get(), &OrderDetailScreenModel::closeRequested);
        model->markTableAvailable();
        // Same release of the table as when starting a new order, but the page closes and no order
        // form opens.
        QCOMPARE(closed.size(), 1);
        QTRY_COMPARE(storedStatus("tables/t1"), QString("available"));
        QVERIFY(!shell().showing());
    }

    void tableActionsAreRefusedWithoutTheUpdateRight_data()
    {
        QTest::addColumn<bool>("startNew");
        QTest::newRow("Start New Order for Table") << true;
        QTest::newRow("Mark Table as Available") << false;
    }

    void tableActionsAreRefusedWithoutTheUpdateRight()
    {
        QFETCH(bool, startNew);
        seedOccupiedTable();
        // View is enough to open the page, while both table actions need update.
        signInMember({{"/tables", {"view"}}});
        auto model = page("gone", "t1");
        if (startNew)
            model->startNewOrderForTable();
        else
            model->markTableAvailable();
        // Both actions leave the page, so the model is destroyed straight away and the refusal has
        // to reach the shell without it.
        model.reset();
        QTRY_VERIFY(shell().showing());
        QCOMPARE(shell().text(), PermissionCenter::deniedActionMessage("/tables", PermissionAction::update));
        // The denial alone is not enough: the table must still be occupied in the store.
        QCOMPARE(storedStatus("tables/t1"), QString("occupied"));
    }
};

QTEST_MAIN(OrderDetailScreenModelTest)
#include "tst_order_detail_screen_model.moc"
