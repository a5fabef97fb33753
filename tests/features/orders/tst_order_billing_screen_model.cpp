/*
 * Runs OrderBillingScreenModel against one till whose store, clock and link the tests control. A
 * test calls open for the engine it needs, seeds order o1, and gets a loaded model from page; it
 * then presses generateBill and checks the billGenerated signal, the snack bars and the stored
 * bills, order and table. Time limits and link delays run on the store's fake clock, so a test
 * that waits for them must use runUntil, which moves that clock on. The members are shared by all
 * tests, so open puts back what an earlier one changed.
 */
#include "order_tills.h"

#include "core/services/printing/printing_services.h"
#include "core/widgets/snack_bar_host.h"
#include "features/billing/screens/bill_complete_dialog_model.h"
#include "features/billing/screens/order_billing_screen_model.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/permission_center.h"
#include "support/fake_printing.h"

#include <QSignalSpy>
#include <QtTest>

// Billing an order without QML: the summary's figures, the coupon and points rules, the checks
// before a bill, and how a generation ends (confirmed, queued, unconfirmed, timed out, left),
// with one bill per order whatever happens.
class OrderBillingScreenModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    // The till is given pointers to these three fakes, so they are declared before m_till and
    // outlive it. They also live on from test to test.
    FakeSystemPrinting m_system;
    FakeBluetoothPrinting m_bluetooth;
    FakeSunmiPrinting m_sunmi;
    std::unique_ptr<Till> m_till;

    // Where the store's documents are: "store1", or the demo's own during a demo.
    QString m_base = storePath;

    Till& till() { return *m_till; }
    // Writes the document directly, past the services and their checks, and waits for the write.
    // Both this and stored go through m_base, so the same helpers work on the demo's documents
    // once m_base is changed.
    void put(const QString& path, const QVariantMap& data) { till().run(till().db().doc(m_base + path).set(data)); }
    std::optional<QVariantMap> stored(const QString& path) { return till().run(till().db().doc(m_base + path).get()).data(); }
    SnackBarHost& shell() { return till().context->shellSnackBar(); }

    // `printer`: with the platform's printers and a receipt queue, printing automatically or not.
    void open(Engine engine, std::optional<bool> printer = std::nullopt)
    {
        // The demo test points m_base elsewhere, and the test object is shared by all tests, so it
        // is set back here before anything is seeded.
        m_base = storePath;
        m_store = std::make_unique<SharedStore>(engine);
        // The fake keeps its jobs when a till goes, and receiptsPrint compares exact counts.
        m_system.rawJobs.clear();
        if (printer) {
            const QString queue = QStringLiteral("receipt_raw");
            // The installed queue and the saved printer_usb_name must be the same name, or the
            // till's chosen printer would not be among the installed ones.
            m_system.installed = {{queue, QStringLiteral("ipp://localhost/printers/") + queue, true}};
            m_till = std::make_unique<Till>(
                *m_store, QStringLiteral("till"), nullptr, PrintingPlatform{&m_system, &m_bluetooth, &m_sunmi},
                QVariantMap{{"printer_type", "usb"}, {"printer_usb_name", queue}, {"printer_auto_print", *printer}});
            // Awaited here so that no test starts while the printer storage is still initialising.
            awaitTask(till().context->printerStorage().initialize());
        } else {
            m_till = std::make_unique<Till>(*m_store, QStringLiteral("till"));
        }
        seedStore(till());
        // The last number is the age in minutes, so the newest-first list runs OFF10, BIG5000,
        // FLAT100. OLD is the newest but inactive, and does not appear among the choices.
        seedCoupon("flat100", "FLAT100", "flat", 100.0, 4);
        seedCoupon("big", "BIG5000", "flat", 5000.0, 3);
        seedCoupon("off10", "OFF10", "percentage", 10.0, 2);
        seedCoupon("old", "OLD", "flat", 50.0, 1, false);
        put("customers/g1", {{"name", "Gita"}, {"phone", "9876543210"}, {"balance", 0.0}});
    }

    // `age` in minutes: the list runs newest first.
    void seedCoupon(const QString& id, const QString& code, const QString& type, double value, int age,
                    bool active = true, QVariantMap more = {})
    {
        // Inserting a map replaces keys already there, so `more` can add fields such as
        // minOrderAmount but cannot override the ones named here. The age is turned into
        // microseconds: 4 minutes are 240,000,000, taken off the store's fake time.
        more.insert({{"code", code}, {"type", type}, {"value", value}, {"isActive", active},
                     {"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(
                                       m_store->clock.now().microsecondsSinceEpoch() - age * 60'000'000LL))}});
        put("coupons/" + id, more);
    }

    // Subtotal 1000: 4 × 200 and 2 × 100, served, for table t1.
    void seedOrder(const QString& id = QStringLiteral("o1"))
    {
        OrderModel order;
        order.id = id;
        order.orderNumber = 21;
        order.tableId = QStringLiteral("t1");
        order.tableName = QStringLiteral("Table 1");
        order.waiterName = QStringLiteral("Ravi");
        order.status = OrderStatus::served;
        order.items = {line("p1", "Paneer Tikka", 200.0, 4, OrderItemStatus::served),
                       line("p2", "Lassi", 100.0, 2, OrderItemStatus::served)};
        order.createdAt = Timestamp::fromMicroseconds(m_store->clock.now().microsecondsSinceEpoch());
        order.updatedAt = order.createdAt;
        put("orders/" + id, order.toFirestore());
        // The table and the order point at each other, as they do for a seated order, which lets
        // the tests see whether billing frees the table or leaves it occupied.
        put("tables/t1", {{"number", qint64(1)}, {"capacity", qint64(4)}, {"floor", qint64(0)},
                                  {"status", "occupied"}, {"currentOrderId", id}});
    }

    // Waits for everything a bill may need, not just the order. Both choice lists begin with an
    // entry for no choice, so a size above 1 means real coupons and customers have arrived.
    // canCreate is part of the condition, so a member without that right needs a model built by
    // hand.
    std::unique_ptr<OrderBillingScreenModel> page(const QString& orderId = QStringLiteral("o1"))
    {
        auto model = std::make_unique<OrderBillingScreenModel>(till().context->services());
        model->setOrderId(orderId);
        if (!QTest::qWaitFor(
                [&] {
                    return model->status() == ScreenModel::Status::Ready && model->canCreate()
                        && model->couponChoices().size() > 1 && model->customerChoices().size() > 1;
                },
                5000))
            qWarning("the order, the coupons, the customers or the rights did not load");
        return model;
    }

    // The coupon is checked asynchronously, and this returns once the check has ended, whether the
    // coupon was taken or refused. A time-out here marks the test as failed but leaves only this
    // helper, so the caller's next lines still run.
    void chooseCoupon(OrderBillingScreenModel& model, const QString& id)
    {
        model.chooseCoupon(id);
        QTRY_VERIFY(!model.validatingCoupon());
    }

    // Reads the whole collection and filters here, so a second bill for the same order would show
    // up whatever its id or number.
    QList<QVariantMap> billsOf(const QString& orderId)
    {
        const QuerySnapshot snapshot = till().run(till().db().collection(m_base + "bills").get());
        QList<QVariantMap> bills;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            const QVariantMap data = document.data().value_or(QVariantMap());
            if (data.value("orderId").toString() == orderId)
                bills.append(data);
        }
        return bills;
    }

    // A missing document gives an empty status, which no expected value matches.
    QString storedStatus(const QString& path) { return stored(path).value_or(QVariantMap()).value("status").toString(); }

    // Runs the fake clock until `done`, a second at a time.
    template <typename Done>
    bool runUntil(Done done, int seconds = 120)
    {
        // Each step gives the event loop up to 10 real milliseconds and then moves the fake clock
        // a second, so the default 120 seconds of waiting cost a little over one real second. The
        // condition is looked at before each advance, so no time passes once it holds.
        for (int second = 0; second < seconds; ++second) {
            if (QTest::qWaitFor(done, 10))
                return true;
            m_store->clock.advance(std::chrono::seconds(1));
        }
        // One more look, for what the last advance set off.
        return done();
    }

private slots:
    void cleanup()
    {
        // The till was built on the store, so it has to go first.
        m_till.reset();
        m_store.reset();
    }

    void theSummaryShowsTheOrderAndItsAdjustments()
    {
        open(Engine::demo);
        seedOrder();
        const auto model = page();
        QCOMPARE(model->title(), QString("Bill — Order #21"));
        QCOMPARE(model->orderNumberText(), QString("Order #21"));
        QCOMPARE(model->lineCountText(), QString("2 items"));
        QCOMPARE(model->tableName(), QString("Table 1"));
        QCOMPARE(model->waiterName(), QString("Ravi"));
        QCOMPARE(model->shownLines().at(0).amountText, QString("4 × ₹200 = ₹800"));
        QCOMPARE(model->subtotalText(), QString("₹1000.00"));
        QStringList coupons;
        for (const OrderBillChoice& entry : model->couponChoices())
            coupons.append(entry.text);
        QCOMPARE(coupons, (QStringList{"None", "OFF10 · 10%", "BIG5000 · ₹5000", "FLAT100 · ₹100"}));
        QCOMPARE(model->customerChoices().at(1).text, QString("Gita - 9876543210"));
        // With no coupon applied there is no row at all, not row 0, which is the "None" entry.
        QCOMPARE(model->couponRow(), -1);

        chooseCoupon(*model, "flat100");
        model->setServiceChargePercent(10);
        // The service charge is taken on the subtotal, before the coupon: 10% of 1000 is 100,
        // where 10% of the discounted 900 would be 90. The total is then 1000 - 100 + 100 = 1000.
        QCOMPARE(model->serviceCharge(), 100.0);
        QCOMPARE(model->total(), 1000.0);
        // The row counts "None" as 0, so FLAT100, third among the coupons, is row 3.
        QCOMPARE(model->couponRow(), 3);
        QStringList rows;
        for (const OrderBillSummaryRow& row : model->summaryRows())
            rows.append(row.label + " " + row.amountText);
        // The summary lists only the adjustments in force: no points were applied, so there is no
        // row for them.
        QCOMPARE(rows, (QStringList{"Subtotal ₹1000.00", "Coupon (FLAT100) -₹100.00", "Service Charge (10%) ₹100.00",
                                    "Total ₹1000.00"}));
        QVERIFY(model->summaryRows().last().emphasised);
        QCOMPARE(model->generateLabel(), QString("Generate Bill — ₹1000"));
    }

    // In a demo: elsewhere a coupon's bill is saved through the reward-bill call of the store's
    // cloud functions.
    void aFlatCouponAboveTheSubtotalGivesZeroAndBills()
    {
        open(Engine::demo);
        const std::shared_ptr<LocalDemoDatabase> demo = till().context->database().beginDemo();
        ProviderScope& scope = till().context->providers();
        // The scope is moved to the demo store with a new demo generation before the page is
        // built, so that the page reads the demo's data.
        scope.setKeys({QString::fromLatin1(ActiveStoreManager::demoStoreId), QStringLiteral("owner1"),
                       scope.demoGeneration() + 1});
        // Changed before seeding, or the coupon and the order would land under store1, where the
        // demo's page does not look.
        m_base = QStringLiteral("users/") + QString::fromLatin1(ActiveStoreManager::demoStoreId) + QStringLiteral("/");
        // open already seeded this coupon, but under store1's path.
        seedCoupon("big", "BIG5000", "flat", 5000.0, 3);
        seedOrder();
        const auto model = page();
        chooseCoupon(*model, "big");
        // The discount is capped at the subtotal: 5000 off an order of 1000 takes 1000, and the
        // total stops at zero instead of going to -4000.
        QCOMPARE(model->couponDiscount(), 1000.0);
        QCOMPARE(model->summaryRows().last().amountText, QString("₹0.00"));
        QSignalSpy generated(model.get(), &OrderBillingScreenModel::billGenerated);
        model->generateBill();
        // Waits for the end of processing and not for the signal, so a failed generation ends the
        // wait at once and its snack bar text is shown.
        QVERIFY2(runUntil([&] { return !model->processing(); }), qPrintable(model->snackBar()->text()));
        QVERIFY2(generated.size() == 1, qPrintable(model->snackBar()->text()));
        QCOMPARE(generated.at(0).at(0).value<BillModel>().total, 0.0);
        QCOMPARE(billsOf("o1").size(), 1);
    }

    // Each row is built to break one rule only. The first gives 1000 - 1200 = -200 by cash; the
    // second is credit with a positive total and no customer; the third has its customer and a
    // total of 950, so only the points stand in the way.
    void checksBeforeABill_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<double>("pointsDiscount");
        QTest::addColumn<QString>("message");
        QTest::newRow("a negative total") << "cash" << false << qint64(0) << 1200.0 << "Bill total cannot be negative";
        QTest::newRow("credit without a customer")
            << "udhar" << false << qint64(0) << 0.0 << "Select a customer for credit payment.";
        QTest::newRow("credit with points")
            << "udhar" << true << qint64(50) << 50.0 << "Remove loyalty points before choosing credit payment.";
    }

    void checksBeforeABill()
    {
        QFETCH(QString, method);
        QFETCH(bool, customer);
        QFETCH(qint64, points);
        QFETCH(double, pointsDiscount);
        QFETCH(QString, message);
        open(Engine::demo);
        seedOrder();
        const auto model = page();
        if (customer)
            model->chooseCustomer("g1");
        // Comes after the customer is chosen, because a change of customer drops the points.
        model->applyPoints(points, pointsDiscount);
        model->setPaymentMethod(method);
        QCOMPARE(model->redeemedPoints(), points);
        QSignalSpy generated(model.get(), &OrderBillingScreenModel::billGenerated);
        model->generateBill();
        // The checks answer within the press, so the message is there without waiting and
        // processing is not left on.
        QCOMPARE(model->snackBar()->text(), message);
        QVERIFY(!model->processing());
        // Lets queued events run, so that a signal sent late would be counted before the zero
        // below is compared.
        QCoreApplication::processEvents();
        QCOMPARE(generated.size(), 0);
        QVERIFY(billsOf("o1").isEmpty());
    }

    void aCouponChosenAfterPointsDropsThePoints()
    {
        open(Engine::demo);
        seedOrder();
        const auto model = page();
        model->chooseCustomer("g1");
        QCOMPARE(model->customerName(), std::optional<QString>("Gita"));
        // 40 points worth ₹40 bring 1000 down to 960.
        model->applyPoints(40, 40.0);
        QCOMPARE(model->total(), 960.0);
        // Applying a coupon takes the points off again: 10% of 1000 leaves a discount of 100 and
        // no points.
        chooseCoupon(*model, "off10");
        QCOMPARE(model->redeemedPoints(), qint64(0));
        QCOMPARE(model->loyaltyDiscount(), 0.0);
        QCOMPARE(model->couponDiscount(), 100.0);
        // Points go on after the coupon; "None" and a change of customer drop them again.
        model->applyPoints(20, 20.0);
        // The two discounts can stand together when the points come second: 1000 - 100 - 20 = 880.
        QCOMPARE(model->total(), 880.0);
        model->chooseCustomer("");
        QCOMPARE(model->redeemedPoints(), qint64(0));
        QVERIFY(!model->customerId());
        model->applyPoints(20, 20.0);
        chooseCoupon(*model, "");
        QCOMPARE(model->redeemedPoints(), qint64(0));
        QCOMPARE(model->couponDiscount(), 0.0);
        QVERIFY(!model->appliedCoupon());
    }

    void anInvalidCouponIsRefused()
    {
        open(Engine::demo);
        seedOrder();
        const auto model = page();
        // Overwrites the coupon after the page has loaded, now with a minimum of 5000 against a
        // subtotal of 1000. The coupon was already offered in the list, so the refusal has to come
        // when it is chosen.
        seedCoupon("flat100", "FLAT100", "flat", 100.0, 4, true, {{"minOrderAmount", 5000.0}});
        chooseCoupon(*model, "flat100");
        QCOMPARE(model->snackBar()->text(), OrderBillingScreenModel::couponRefused);
        // A refused coupon leaves nothing half applied: no coupon and no discount.
        QVERIFY(!model->appliedCoupon());
        QCOMPARE(model->couponDiscount(), 0.0);
    }

    void completion_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("snackBar");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("orderStatus");
        // An empty text means the shell must show no snack bar and the signal must carry no note.
        QTest::newRow("synced") << Engine::cloud << false << QString() << QString() << "billed";
        // The snack bar and the note are two separate texts: the first goes to the shell, the
        // second travels with billGenerated as its second argument. The order reads as billed on
        // this till even though its completion is still queued.
        QTest::newRow("queued with the link cut")
            << Engine::cloud << true << OrderBillingScreenModel::completionQueued
            << "Order/table completion is queued on this device and will sync when connected." << "billed";
    }

    // An order cancelled on another till while its bill page was open is not billed: the bill
    // goes with the order's completion, which a closed order refuses.
    void aCancelledOrderIsNotBilled_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("demo") << Engine::demo;
        QTest::newRow("cloud") << Engine::cloud;
    }
    void aCancelledOrderIsNotBilled()
    {
        QFETCH(Engine, engine);
        open(engine);
        seedOrder();
        const auto model = page();
        OrderModel order = *model->order();
        // Only the status is changed, in a copy of the order the page holds, and written past the
        // order service. The table is therefore left as it was.
        order.status = OrderStatus::cancelled;
        put("orders/o1", order.toFirestore());
        // Waits until the page itself has the cancelled order, so the press is made on up-to-date
        // data and must still be refused.
        QTRY_VERIFY(model->order()->status == OrderStatus::cancelled);
        QSignalSpy generated(model.get(), &OrderBillingScreenModel::billGenerated);
        model->generateBill();
        QVERIFY(runUntil([&] { return !model->processing(); }));
        QCOMPARE(generated.size(), 0);
        // Only the two ends of the message are fixed; what stands between them may vary.
        QVERIFY2(model->snackBar()->text().startsWith("Failed to generate bill: ")
                     && model->snackBar()->text().endsWith("Order #21 is already cancelled."),
                 qPrintable(model->snackBar()->text()));
        QVERIFY(billsOf("o1").isEmpty());
        QCOMPARE(storedStatus("orders/o1"), QString("cancelled"));
        // The refused bill must not touch the table either: it was occupied before the press and
        // stays so.
        QCOMPARE(storedStatus("tables/t1"), QString("occupied"));
    }

    void completion()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, cut);
        QFETCH(QString, snackBar);
        QFETCH(QString, note);
        QFETCH(QString, orderStatus);
        open(engine);
        seedOrder();
        const auto model = page();
        // The link is cut only after page has returned, since the page needs its order, lists and
        // rights loaded first.
        till().cutLink(cut);
        QSignalSpy generated(model.get(), &OrderBillingScreenModel::billGenerated);
        // The store may answer within the press itself: processing is caught as it shows.
        bool processed = false;
        // Once seen, processing stays noted, even if it is over again by the time generateBill
        // returns.
        connect(model.get(), &OrderBillingScreenModel::changed, this, [&] { processed = processed || model->processing(); });
        model->generateBill();
        QVERIFY(processed);
        QVERIFY(runUntil([&] { return generated.size() == 1; }));
        QCOMPARE(generated.at(0).at(1).toString(), note);
        // Checks both ways: a queued completion must warn, and a synced one must leave the shell
        // silent.
        QCOMPARE(shell().showing(), !snackBar.isEmpty());
        if (!snackBar.isEmpty()) {
            QCOMPARE(shell().text(), snackBar);
            QCOMPARE(shell().tone(), SnackBarTone::warning);
        }
        QVERIFY(!model->processing());
        QCOMPARE(storedStatus("orders/o1"), orderStatus);
        QCOMPARE(billsOf("o1").size(), 1);
        till().cutLink(false);
    }

    void aSaveHeldPastItsLimitThenASecondPressMakesOneBill()
    {
        open(Engine::cloud);
        seedOrder();
        const auto model = page();
        // Lets the seeded documents finish their way before the link is slowed, so that the delay
        // falls on the bill's save alone.
        till().settle();
        // The link takes 30 seconds and the test allows 25, so processing can end in time only
        // through the page's own limit, not through the store's answer.
        till().link->setDelay(std::chrono::seconds(30));
        QSignalSpy generated(model.get(), &OrderBillingScreenModel::billGenerated);
        model->generateBill();
        QVERIFY(runUntil([&] { return !model->processing(); }, 25));
        QCOMPARE(model->snackBar()->text(), OrderBillingScreenModel::saveTimedOut);
        // A save that timed out is not reported as a bill, as its outcome is still unknown.
        QCOMPARE(generated.size(), 0);

        // The line is back; the first save is still on its way when the bill is asked for again.
        till().link->setDelay(std::chrono::milliseconds(0));
        model->generateBill();
        QVERIFY2(runUntil([&] { return generated.size() == 1; }), qPrintable(model->snackBar()->text()));
        QVERIFY(runUntil([&] { return storedStatus("orders/o1") == "billed"; }));
        // Both saves have had their chance by now, and the order still has a single bill. The
        // number handed to the page must be the stored one, or the receipt would not match the
        // bill.
        QCOMPARE(billsOf("o1").size(), 1);
        QCOMPARE(generated.at(0).at(0).value<BillModel>().billNumber, billsOf("o1").at(0).value("billNumber").toLongLong());
    }

    void leavingDuringGenerationStillBillsAndCompletes()
    {
        open(Engine::cloud);
        seedOrder();
        auto model = page();
        till().settle();
        // Three seconds on the fake clock, which stands still until runUntil is called, so the
        // save is certain to be under way when the page goes.
        till().link->setDelay(std::chrono::seconds(3));
        model->generateBill();
        QVERIFY(model->processing());
        // Destroys the model in the middle of its save. From here on neither the bill nor the
        // completion may depend on the model still being there.
        model.reset();
        QVERIFY(runUntil([&] { return storedStatus("orders/o1") == "billed"; }));
        QCOMPARE(billsOf("o1").size(), 1);
        QCOMPARE(storedStatus("tables/t1"), QString("available"));
        // The page was left on purpose and all went well, so nothing is announced on the shell.
        QVERIFY(!shell().showing());
    }

    void withoutTheCreateRightNothingIsBilled()
    {
        open(Engine::demo);
        seedOrder();
        StoreMember member = memberRecord(StoreRole::staff);
        // The member's rights come from the custom list alone, and that gives only "view" on
        // billing: the page may open, but no bill may be made.
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionMap{{"/billing", {"view"}}};
        till().seed("members/member1", member.toFirestore());
        till().signIn(QStringLiteral("member1"));
        // Built by hand because page waits for canCreate, which never comes true for this member.
        auto model = std::make_unique<OrderBillingScreenModel>(till().context->services());
        model->setOrderId("o1");
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        // Without this wait canGenerate could be false only because the rights are not in yet.
        QTRY_VERIFY(till().context->providers().find<RoutePermissionProvider>("/billing")->value().resolved);
        QVERIFY(!model->canGenerate());
        model->generateBill();
        QCOMPARE(model->snackBar()->text(), PermissionCenter::deniedActionMessage("/billing", PermissionAction::create));
        QVERIFY(billsOf("o1").isEmpty());
    }

    void receiptsPrint_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("automatic printing on") << true;
        QTest::newRow("automatic printing off: nothing before Print") << false;
    }

    void receiptsPrint()
    {
        QFETCH(bool, automatic);
        open(Engine::demo, automatic);
        seedOrder();
        const auto model = page();
        QSignalSpy generated(model.get(), &OrderBillingScreenModel::billGenerated);
        model->generateBill();
        QTRY_COMPARE(generated.size(), 1);
        const int automaticJobs = automatic ? 1 : 0;
        // With printing off the expected count is 0, which holds at once, so this line alone would
        // not notice a job that comes late. The short wait and the second comparison catch one,
        // and also a second automatic job when printing is on.
        QTRY_COMPARE(m_system.rawJobs.size(), automaticJobs);
        QTest::qWait(50);
        QCOMPARE(m_system.rawJobs.size(), automaticJobs);

        // The completion dialog's Print.
        BillCompleteDialogModel dialog(till().context->services());
        // The dialog is given the shell messenger that the billing model uses.
        dialog.setMessenger(model->shellMessenger());
        dialog.open(generated.at(0).at(0).value<BillModel>(), QString(), BillCompleteDialogModel::Sheet);
        dialog.print();
        // Print adds exactly one job to what is already there: 2 in all with automatic printing, 1
        // without. It also closes the dialog.
        QTRY_COMPARE(m_system.rawJobs.size(), automaticJobs + 1);
        QVERIFY(!dialog.isOpen());
    }

    void aMissingOrderSaysSo()
    {
        open(Engine::demo);
        auto model = std::make_unique<OrderBillingScreenModel>(till().context->services());
        model->setOrderId("gone");
        // An order that does not exist ends in Empty, not in endless loading, and the title falls
        // back to one without an order number.
        QTRY_COMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->title(), QString("Generate Bill"));
    }
};

// As the test class is declared in a .cpp, its moc code has to be included below it.
QTEST_MAIN(OrderBillingScreenModelTest)
#include "tst_order_billing_screen_model.moc"
