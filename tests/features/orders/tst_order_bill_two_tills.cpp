#include "order_tills.h"

#include "features/billing/screens/order_billing_screen_model.h"
#include "features/orders/screens/new_order_screen_model.h"
#include "core/modules/service_set.h"
#include "core/widgets/snack_bar_host.h"

#include <QSignalSpy>
#include <QtTest>

// Two tills of one store, each with its own cache and link to the store of record, billing and
// seating the same order and table: one bill per order whichever till presses first or both
// at once, the guest's khata raised once, the number the first till printed kept, an occupied
// table refusing a second order, and a table freed only by the order it holds.
class OrderBillTwoTillsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    std::unique_ptr<Till> m_a;
    std::unique_ptr<Till> m_b;

    template <typename Done>
    bool runUntil(Done done, int seconds = 60)
    {
        for (int step = 0; step < seconds * 4; ++step) {
            if (QTest::qWaitFor(done, 10))
                return true;
            m_store->clock.advance(std::chrono::milliseconds(250));
        }
        return done();
    }

    std::optional<QVariantMap> inStore(const QString& path) const
    {
        const std::optional<StoredDocument> document = m_store->store->read(storePath + path);
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    QList<QVariantMap> allInStore(const QString& collection) const
    {
        QList<QVariantMap> documents;
        QuerySpec all;
        all.path = storePath + collection;
        for (const StoredDocument& document : m_store->store->query(all))
            documents.append(document.data);
        return documents;
    }

    // A served order of ₹387.50 for table t2, placed on till A.
    OrderModel servedOrderOnTillA()
    {
        OrderRequest request;
        request.items = {line("dal", "Dal Makhani", 155.0, 2, OrderItemStatus::served),
                         line("roti", "Butter Roti", 38.75, 2, OrderItemStatus::served)};
        request.tableId = QStringLiteral("t2");
        request.tableName = QStringLiteral("Table 2");
        const OrderModel order = m_a->run(m_a->orders().createOrder(request));
        m_a->run(m_a->orders().markAllItemsServed(order.id));
        m_a->settle();
        return order;
    }

    // The billing page of the order on a till, on credit for Gita.
    std::unique_ptr<OrderBillingScreenModel> creditPage(Till& till, const QString& orderId)
    {
        auto page = std::make_unique<OrderBillingScreenModel>(till.context->services());
        page->setOrderId(orderId);
        runUntil([&] {
            return page->status() == ScreenModel::Status::Ready && page->canCreate() && page->customerChoices().size() > 1;
        });
        page->chooseCustomer(QStringLiteral("g1"));
        page->setPaymentMethod(QStringLiteral("udhar"));
        return page;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<SharedStore>(Engine::cloud);
        m_a = std::make_unique<Till>(*m_store, QStringLiteral("tillA"));
        m_b = std::make_unique<Till>(*m_store, QStringLiteral("tillB"));
        seedStore(*m_a);
        m_a->seed("customers/g1", {{"name", "Gita"}, {"phone", "9876543210"}, {"balance", 0.0}});
        m_a->seed("products/dal", {{"name", "Dal Makhani"}, {"price", 155.0}, {"unit", "piece"}});
        m_a->settle();
    }

    void cleanup()
    {
        m_b.reset();
        m_a.reset();
        m_store.reset();
    }

    // Both pages open on the order; till A bills first, or both press in the same turn.
    void oneBillPerOrderAcrossTills_data()
    {
        QTest::addColumn<bool>("together");
        QTest::newRow("A first, then B") << false;
        QTest::newRow("both in one turn") << true;
    }
    void oneBillPerOrderAcrossTills()
    {
        QFETCH(bool, together);
        const OrderModel order = servedOrderOnTillA();
        const auto pageA = creditPage(*m_a, order.id);
        const auto pageB = creditPage(*m_b, order.id);
        QSignalSpy billedA(pageA.get(), &OrderBillingScreenModel::billGenerated);
        QSignalSpy billedB(pageB.get(), &OrderBillingScreenModel::billGenerated);
        pageA->generateBill();
        if (!together)
            QVERIFY(runUntil([&] { return billedA.size() == 1; }));
        pageB->generateBill();
        QVERIFY(runUntil([&] { return billedA.size() == 1 && billedB.size() == 1; }));
        m_a->settle();
        m_b->settle();

        // One bill stands, the one number it was printed with on both tills.
        const QList<QVariantMap> bills = allInStore("bills");
        verifyOneBillOfTheRace(bills, billedA, billedB, order.orderNumber);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(bills.first().value("creditAmount").toDouble(), 387.5);
        const QString billed = QStringLiteral("Order #%1 is already billed.").arg(order.orderNumber);
        if (!together)
            QCOMPARE(m_b->context->shellSnackBar().text(), billed);

        // The khata raised once, with one entry that matches it.
        QCOMPARE(inStore("customers/g1")->value("balance").toDouble(), 387.5);
        const QList<QVariantMap> entries = allInStore("transactions");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value("amount").toDouble(), 387.5);
        QCOMPARE(inStore("orders/" + order.id)->value("status").toString(), QString("billed"));
        QCOMPARE(inStore("tables/t2")->value("status").toString(), QString("available"));
        QVERIFY(inStore("tables/t2")->value("currentOrderId").isNull());
    }

    // Online on the cloud engine the till waits for the store of record, and says nothing is
    // queued.
    void anOnlineBillIsConfirmedNotQueued()
    {
        const OrderModel order = servedOrderOnTillA();
        const auto page = creditPage(*m_a, order.id);
        QSignalSpy billed(page.get(), &OrderBillingScreenModel::billGenerated);
        page->generateBill();
        QVERIFY(runUntil([&] { return billed.size() == 1; }));
        QCOMPARE(billed.at(0).at(1).toString(), QString());
        QVERIFY(m_a->context->shellSnackBar().text() != OrderBillingScreenModel::completionQueued);
        QCOMPARE(m_a->run(m_a->orders().completeOrder(order.id)), OrderCompletionResult::synced);
    }

    // Till A seats table 2; till B's order for the same table is refused and writes nothing.
    void anOccupiedTableTakesNoSecondOrder()
    {
        const OrderModel first = servedOrderOnTillA();
        m_b->settle();
        OrderRequest request;
        request.items = {line("dal", "Dal Makhani", 155.0, 1, OrderItemStatus::pending)};
        request.tableId = QStringLiteral("t2");
        request.tableName = QStringLiteral("Table 2");
        const QString refusal = m_b->failure(m_b->orders().createOrder(request));
        QCOMPARE(refusal, QStringLiteral("Exception: Table 2 already has an open order (#%1). Add the items to that "
                                         "order or choose another table.")
                              .arg(first.orderNumber));
        m_b->settle();
        QCOMPARE(allInStore("orders").size(), 1);
        QCOMPARE(inStore("tables/t2")->value("currentOrderId").toString(), first.id);
    }

    // An order that does not hold its table (an earlier one for it) is cancelled or billed
    // without freeing the table the open order holds.
    void closingAnotherOrderLeavesTheHeldTable_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("completed") << false;
    }
    void closingAnotherOrderLeavesTheHeldTable()
    {
        QFETCH(bool, cancel);
        const OrderModel holder = servedOrderOnTillA();
        OrderModel stray;
        stray.id = QStringLiteral("stray");
        stray.orderNumber = 77;
        stray.tableId = QStringLiteral("t2");
        stray.tableName = QStringLiteral("Table 2");
        stray.items = {line("dal", "Dal Makhani", 155.0, 1, OrderItemStatus::served)};
        stray.status = OrderStatus::served;
        m_b->seed("orders/stray", stray.toFirestore());
        m_b->settle();
        if (cancel)
            m_b->run(m_b->orders().cancelOrder(stray.id));
        else
            QCOMPARE(m_b->run(m_b->orders().completeOrder(stray.id)), OrderCompletionResult::synced);
        m_b->settle();
        QCOMPARE(inStore("orders/stray")->value("status").toString(), QString(cancel ? "cancelled" : "billed"));
        QCOMPARE(inStore("tables/t2")->value("status").toString(), QString("occupied"));
        QCOMPARE(inStore("tables/t2")->value("currentOrderId").toString(), holder.id);
        // The holder's own close frees it.
        m_a->run(m_a->orders().cancelOrder(holder.id));
        m_a->settle();
        QCOMPARE(inStore("tables/t2")->value("status").toString(), QString("available"));
    }
};

QTEST_MAIN(OrderBillTwoTillsTest)
#include "tst_order_bill_two_tills.moc"
