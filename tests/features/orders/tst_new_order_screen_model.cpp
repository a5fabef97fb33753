/*
 * Drives a NewOrderScreenModel against a till that init opens and seeds afresh for each test. page
 * builds a model, hands it the table and order it is opened for and waits until it is usable; the
 * tests then add lines, send, and compare the model's texts and the orders read back through the
 * order service. A send that works emits placed and reports on the till's shell snack bar, while a
 * failed or refused one reports on the model's own, so each test must look at the right one of the
 * two.
 */
#include "order_tills.h"

#include "core/widgets/snack_bar_host.h"
#include "features/orders/screens/new_order_screen_model.h"
#include "features/permissions/permission_test_store.h"
#include "core/modules/service_set.h"
#include "features/orders/services/order_service.h"

#include <QtTest>

// Order taking without QML: the lines picked, the titles and messages, the type menu, the right
// to send and what a failed send leaves.
class NewOrderScreenModelTest : public QObject
{
    Q_OBJECT

    OneTillPerEngine m_store;

    // Dereferences the till that m_store holds, so call it only between the open in init and the
    // close in cleanup.
    Till& till() { return *m_store.till; }

    // Arguments left empty mean the counter: no table and no open order. An order id turns the
    // page into one that adds lines to that order. The wait also needs allowed(), so a member
    // without the create right cannot go through this helper; it would run out the five seconds.
    std::unique_ptr<NewOrderScreenModel> page(const QString& tableId = {}, const QString& tableName = {},
                                              const QString& orderId = {}, const QString& orderNumber = {})
    {
        auto model = std::make_unique<NewOrderScreenModel>(till().context->services());
        model->setTableId(tableId);
        model->setTableName(tableName);
        model->setOrderId(orderId);
        model->setOrderNumber(orderNumber);
        // Running out of time only warns and still hands the model back, so a test that fails
        // after this warning may be failing for the loading and not for its own subject.
        if (!QTest::qWaitFor([&] { return model->status() == ScreenModel::Status::Ready && model->allowed(); }, 5000))
            qWarning("the menu or the rights did not load");
        return model;
    }

    SnackBarHost& shell() { return till().context->shellSnackBar(); }

private slots:
    void init()
    {
        m_store.open(Engine::demo);
        till().seed("products/dal", {{"name", "Dal Makhani"}, {"price", 180.0}, {"category", "Mains"}, {"unit", "piece"}});
        till().seed("products/naan", {{"name", "Butter Naan"}, {"price", 40.0}, {"category", "Breads"}, {"unit", "piece"}});
        // The lassi has no category, so the menu holds three products but only two categories.
        till().seed("products/lassi", {{"name", "Sweet Lassi"}, {"price", 60.0}, {"unit", "piece"}});
    }

    void cleanup() { m_store.close(); }

    // Three taps on one product make one line of quantity 3, and the header counts lines, not
    // pieces: 3 dal and 1 naan read "2 items". The total is 3 × 180 + 40 = 580.
    void tapsAddUpAndMinusAtOneRemoves()
    {
        const auto model = page("t1", "Table 1");
        for (int tap = 0; tap < 3; ++tap)
            model->addProduct("dal");
        model->addProduct("naan");
        QCOMPARE(model->orderLines().size(), 2);
        QCOMPARE(model->orderLines().at(0).quantity, qint64(3));
        // The product is seeded with the unit "piece"; the line carries it as "pcs".
        QCOMPARE(model->orderLines().at(0).unit, QString("pcs"));
        QCOMPARE(model->headerText(), QString("Order (2 items)"));
        QCOMPARE(model->totalText(), QString("₹580.00"));
        QCOMPARE(model->cartText(), QString("₹580"));
        QCOMPARE(NewOrderScreenModel::lineText(QVariant::fromValue(model->orderLines().at(0))), QString("₹180 × 3 = ₹540"));
        model->decrementLine(1);
        QCOMPARE(model->orderLines().size(), 1);
        model->decrementLine(0);
        QCOMPARE(model->orderLines().at(0).quantity, qint64(2));
        // An empty note is kept as no note at all, while any other text is kept as typed, leading
        // space included.
        model->setLineNotes(0, "");
        QVERIFY(!model->orderLines().at(0).itemNotes);
        model->setLineNotes(0, " less oil");
        QCOMPARE(model->orderLines().at(0).itemNotes, std::optional<QString>(" less oil"));
    }

    // The search ignores case and looks at the category as well as the name: "mai" occurs in no
    // product name, but finds the dal through "Mains".
    void searchAndCategoriesNarrowTheMenu()
    {
        const auto model = page();
        QCOMPARE(model->categories(), (QStringList{"Breads", "Mains"}));
        model->setSearchText("NAAN");
        QCOMPARE(model->shownProducts().size(), 1);
        model->setSearchText("mai");
        QCOMPARE(model->shownProducts().at(0).id, QString("dal"));
        // Cleared first, so that the single product left afterwards is down to the category alone.
        model->setSearchText("");
        model->selectCategory("Breads");
        QCOMPARE(model->shownProducts().size(), 1);
        model->selectCategory("Nothing");
        QCOMPARE(model->menuNotice(), QString("No items found"));
    }

    void titlesAndTheTypeMenu_data()
    {
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("orderNumber");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("typeMenu");
        QTest::addColumn<QString>("sendLabel");
        QTest::newRow("a table") << "t1" << "Table 1" << "" << "" << "New Order — Table 1" << false << "Place Order";
        QTest::newRow("the counter") << "" << "" << "" << "" << "New Takeaway Order" << true << "Place Order";
        QTest::newRow("a table without its name") << "t1" << "" << "" << "" << "New Dine-in Order" << false << "Place Order";
        // An order id outranks the table: the title names the order by its number and the send
        // button changes its label.
        QTest::newRow("more lines") << "t1" << "Table 1" << "o1" << "77" << "Add Items — Order #77" << false << "Add Items";
    }

    void titlesAndTheTypeMenu()
    {
        QFETCH(QString, tableId);
        QFETCH(QString, tableName);
        QFETCH(QString, orderId);
        QFETCH(QString, orderNumber);
        QFETCH(QString, title);
        QFETCH(bool, typeMenu);
        QFETCH(QString, sendLabel);
        const auto model = page(tableId, tableName, orderId, orderNumber);
        QCOMPARE(model->title(), title);
        QCOMPARE(model->showsTypeMenu(), typeMenu);
        QCOMPARE(model->sendLabel(), sendLabel);
        // Without the type menu the choice is ignored and the order stays dine-in, so a table's
        // order cannot become a delivery.
        model->selectType("delivery");
        QCOMPARE(model->orderType(), typeMenu ? OrderType::delivery : OrderType::dineIn);
    }

    void deliveryChosenAtTheCounter()
    {
        const auto model = page();
        model->selectType("delivery");
        QCOMPARE(model->title(), QString("New Delivery Order"));
        model->addProduct("lassi");
        // The spy has to exist before placeOrder, or a signal sent during the call would be
        // missed.
        QSignalSpy placed(model.get(), &NewOrderScreenModel::placed);
        model->placeOrder();
        QVERIFY(placed.wait(5000));
        QCOMPARE(shell().text(), QString("Order placed for Delivery!"));
        QCOMPARE(shell().tone(), SnackBarTone::success);
        const QuerySnapshot orders = till().run(till().orders().orders().get());
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.docs().at(0).get("orderType").toString(), QString("delivery"));
    }

    void aTableOrderIsPlacedAndConfirmed()
    {
        const auto model = page("t1", "Table 1");
        model->addProduct("dal");
        model->setRush(true);
        model->setNotes("no onion");
        QSignalSpy placed(model.get(), &NewOrderScreenModel::placed);
        model->placeOrder();
        // Busy is set before placeOrder returns, and it closes canSend, so a second press cannot
        // start while the first send is under way.
        QVERIFY(model->busy());
        QVERIFY(!model->canSend());
        QVERIFY(placed.wait(5000));
        QCOMPARE(shell().text(), QString("Order placed for Table 1!"));
        const QuerySnapshot orders = till().run(till().orders().orders().get());
        QCOMPARE(orders.size(), 1);
        const QVariantMap order = *orders.docs().at(0).data();
        QCOMPARE(order.value("isRush").toBool(), true);
        QCOMPARE(order.value("notes").toString(), QString("no onion"));
        QCOMPARE(order.value("tableId").toString(), QString("t1"));
    }

    void moreLinesAreConfirmedByNumber()
    {
        // The order starts with one line and no table, so the two lines found at the end are this
        // one and the added naan.
        const OrderModel order = till().run(till().orders().createOrder({{line("dal", "Dal Makhani", 180.0)}}));
        const auto model = page({}, {}, order.id, QString::number(order.orderNumber));
        model->addProduct("naan");
        QSignalSpy placed(model.get(), &NewOrderScreenModel::placed);
        model->placeOrder();
        QVERIFY(placed.wait(5000));
        QCOMPARE(shell().text(), QString("Items added to order #%1!").arg(order.orderNumber));
        QCOMPARE(till().run(till().orders().getOrder(order.id))->items.size(), 2);
    }

    void aFailedSendKeepsTheLines()
    {
        // No order "gone" is stored, so the send fails when the service looks for it.
        const auto model = page("t1", "Table 1", "gone", "12");
        model->addProduct("dal");
        model->addProduct("naan");
        QSignalSpy changed(model.get(), &NewOrderScreenModel::changed);
        model->placeOrder();
        QVERIFY(QTest::qWaitFor([&] { return !model->busy(); }, 5000));
        QCOMPARE(model->snackBar()->text(), QString("Error placing order: Exception: Order not found: gone"));
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::error);
        // Both lines stay and sending opens again, so the waiter can retry without picking
        // everything anew.
        QCOMPARE(model->orderLines().size(), 2);
        QVERIFY(model->canSend());
    }

    void withoutTheCreateRightNothingIsSent()
    {
        till().seed("members/member1", memberRecord(StoreRole::staff).toFirestore());
        till().signIn(QStringLiteral("member1"));
        auto model = std::make_unique<NewOrderScreenModel>(till().context->services());
        model->setTableId("t1");
        // The rights must be resolved first: until then allowed() could be false merely because
        // nothing has loaded, and the checks below would prove nothing.
        QTRY_VERIFY(till().context->providers().find<RoutePermissionProvider>("/orders")->value().resolved);
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        model->addProduct("dal");
        QVERIFY(!model->allowed());
        QVERIFY(!model->canSend());
        // The refusal comes within the call itself, which is why the message is compared without
        // waiting. Picking lines is still possible without the right; only the send is stopped.
        model->placeOrder();
        QCOMPARE(model->snackBar()->text(), QString("You do not have permission to create Table & Order Management."));
        QCOMPARE(till().run(till().orders().orders().get()).size(), 0);
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc code has to be included after it.
QTEST_MAIN(NewOrderScreenModelTest)
#include "tst_new_order_screen_model.moc"
