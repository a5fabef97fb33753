#include "order_tills.h"

#include "core/modules/service_set.h"
#include "core/utils/error_text.h"
#include "core/widgets/snack_bar_host.h"
#include "features/billing/screens/order_billing_screen_model.h"
#include "features/orders/services/order_service.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/served_till.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
const QString kStore = QStringLiteral("users/ownerS/");
}  // namespace

// Two tills of one store as the restaurant runs them: each a device with its own cache,
// reaching the store of record the local cloud serves over the loopback network, on the real
// clock. Billing one order from both, seating one table from both: the store of record
// decides each in one commit, so one bill stands, the guest's khata rises once and the table
// holds one order.
class TestServedOrderTills : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(13, 0)))};
    std::unique_ptr<ServedStoreFixture> m_served;
    std::unique_ptr<ServedTill> m_a;
    std::unique_ptr<ServedTill> m_b;
    int m_orders = 0;

    // Waits in real time with the tills' clock keeping pace, so a transaction's retry pause
    // passes as it would at the restaurant.
    template <typename Done>
    bool runUntil(Done done, int milliseconds = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        qint64 kept = 0;
        while (!done() && waited.elapsed() < milliseconds) {
            QTest::qWait(10);
            m_clock.advance(std::chrono::milliseconds(waited.elapsed() - kept));
            kept = waited.elapsed();
        }
        return done();
    }

    static OrderService& orders(ServedTill& till) { return till.context->services().get<OrderService>(); }
    static void settle(ServedTill& till) { awaitTask(till.context->database().database().waitForPendingWrites()); }

    std::optional<QVariantMap> inStore(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(kStore + path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    QList<QVariantMap> allInStore(const QString& collection)
    {
        QuerySpec all;
        all.path = kStore + collection;
        QList<QVariantMap> documents;
        for (const StoredDocument& document : awaitTask(m_served->cloud().store()->runQuery(all)))
            documents.append(document.data);
        return documents;
    }

    // A served order of ₹387.50 for `table`, placed on till A.
    OrderModel servedOrderOnTillA(const QString& table)
    {
        OrderRequest request;
        request.items = {line("dal", "Dal Makhani", 155.0, 2, OrderItemStatus::served), line("roti", "Butter Roti", 38.75, 2, OrderItemStatus::served)};
        request.tableId = table;
        request.tableName = QStringLiteral("Table %1").arg(table.mid(1));
        const OrderModel order = awaitTask(orders(*m_a).createOrder(request));
        settle(*m_a);
        return order;
    }

    // The billing page of the order on a till, on credit for Gita, once both have loaded.
    std::unique_ptr<OrderBillingScreenModel> creditPage(ServedTill& till, const QString& orderId)
    {
        auto page = std::make_unique<OrderBillingScreenModel>(till.context->services());
        page->setOrderId(orderId);
        const bool ready = runUntil([&] {
            return page->status() == ScreenModel::Status::Ready && page->canCreate() && page->customerChoices().size() > 1;
        });
        if (!ready)
            qWarning() << "the billing page did not load";
        page->chooseCustomer(QStringLiteral("g1"));
        page->setPaymentMethod(QStringLiteral("udhar"));
        return page;
    }

private slots:
    void init()
    {
        m_served = std::make_unique<ServedStoreFixture>(m_clock);
        m_served->put({{"users/ownerS", {{"shopName", "Spice Route"}, {"status", "active"}, {"ownerUid", "ownerS"},
                                         {"settings", QVariantMap{{"gstEnabled", false}}}}},
                       {kStore + "tables/t2", {{"number", qint64(2)}, {"capacity", qint64(2)}, {"floor", qint64(0)},
                                               {"status", "available"}}},
                       {kStore + "customers/g1", {{"name", "Gita"}, {"phone", "9876543210"}, {"balance", 0.0}}},
                       {kStore + "coupons/flat10", {{"code", "FLAT10"}, {"type", "flat"}, {"value", 10.0}, {"isActive", true},
                                                    {"usedCount", qint64(0)}, {"createdAt", QVariant::fromValue(m_clock.now())}}},
                       {kStore + "products/dal", {{"name", "Dal Makhani"}, {"price", 155.0}, {"unit", "piece"}}}});
        m_a = std::make_unique<ServedTill>(*m_served, m_clock, "ownerS", "owner@spice.test", "ownerS");
        m_b = std::make_unique<ServedTill>(*m_served, m_clock, "ownerS", "owner@spice.test", "ownerS");
    }
    void cleanup()
    {
        m_b.reset();
        m_a.reset();
        m_served.reset();
    }

    // Both pages open on the order and press in the same turn, or A first and then B; with an
    // offer on both, the bill the server books with the offer's use is the one that stands too.
    void oneBillPerOrderAcrossTills_data()
    {
        QTest::addColumn<bool>("together");
        QTest::addColumn<bool>("offer");
        QTest::newRow("A first, then B") << false << false;
        QTest::newRow("both in one turn") << true << false;
        QTest::newRow("with an offer, A first, then B") << false << true;
        QTest::newRow("with an offer, both in one turn") << true << true;
    }
    void oneBillPerOrderAcrossTills()
    {
        QFETCH(bool, together);
        QFETCH(bool, offer);
        const OrderModel order = servedOrderOnTillA(QStringLiteral("t2"));
        const auto pageA = creditPage(*m_a, order.id);
        const auto pageB = creditPage(*m_b, order.id);
        if (offer) {
            for (OrderBillingScreenModel* page : {pageA.get(), pageB.get()}) {
                QVERIFY(runUntil([&] { return page->couponChoices().size() > 1; }));
                page->chooseCoupon(QStringLiteral("flat10"));
                QVERIFY(runUntil([&] { return page->appliedCoupon().has_value() && !page->validatingCoupon(); }));
            }
        }
        const double owed = offer ? 377.5 : 387.5;
        QSignalSpy billedA(pageA.get(), &OrderBillingScreenModel::billGenerated);
        QSignalSpy billedB(pageB.get(), &OrderBillingScreenModel::billGenerated);
        QStringList saidB;
        connect(pageB->snackBar(), &SnackBarHost::changed, this, [&] { saidB << pageB->snackBar()->text(); });
        pageA->generateBill();
        if (!together)
            QVERIFY(runUntil([&] { return billedA.size() == 1; }));
        pageB->generateBill();
        // A till that lost the race says why on its page.
        QVERIFY2(runUntil([&] { return billedA.size() == 1 && billedB.size() == 1; }), qPrintable(saidB.join(" | ")));
        settle(*m_a);
        settle(*m_b);

        verifyOneBillOfTheRace(allInStore("bills"), billedA, billedB, order.orderNumber);
        if (QTest::currentTestFailed())
            return;

        // The khata raised once, by the one entry that books it; the table free again.
        QCOMPARE(inStore("customers/g1")->value("balance").toDouble(), owed);
        const QList<QVariantMap> entries = allInStore("transactions");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value("amount").toDouble(), owed);
        QCOMPARE(inStore("coupons/flat10")->value("usedCount").toLongLong(), qint64(offer ? 1 : 0));
        QCOMPARE(inStore("orders/" + order.id)->value("status").toString(), QString("billed"));
        QCOMPARE(inStore("tables/t2")->value("status").toString(), QString("available"));
        QVERIFY(inStore("tables/t2")->value("currentOrderId").isNull());
    }

    // An owner's second store bills at its own GST: the till reads the chosen store's
    // document, not the owner's own, which holds the first store's settings.
    void aTillBillsAtItsStoresGst()
    {
        const QString second = QStringLiteral("users/storeS2/");
        OrderModel order;
        order.id = QStringLiteral("o2");
        order.orderNumber = 2;
        order.items = {line("dal", "Dal Makhani", 100.0, 1, OrderItemStatus::served)};
        order.status = OrderStatus::served;
        order.createdAt = m_clock.now();
        m_served->put({{"users/storeS2", {{"shopName", "Spice Route Two"}, {"status", "active"}, {"ownerUid", "ownerS"},
                                          {"settings", QVariantMap{{"gstEnabled", true}, {"taxRate", 12.0}}}}},
                       {second + "orders/o2", order.toFirestore()}});
        ServedTill till(*m_served, m_clock, "ownerS", "owner@spice.test", "storeS2");
        // As opening the store from the list leaves it chosen.
        till.context->offlineStorage().preferences()->setString(QStringLiteral("last_hotel_id"), QStringLiteral("storeS2"));
        OrderBillingScreenModel page(till.context->services());
        page.setOrderId(QStringLiteral("o2"));
        QVERIFY(runUntil([&] { return page.status() == ScreenModel::Status::Ready && page.total() > 100.0; }));
        QCOMPARE(page.total(), 112.0);
    }

    // Till A seats table 2; till B's order for it is refused and writes nothing, and B's
    // cancelling an order the table does not hold leaves it with A's.
    void oneOrderHoldsATable()
    {
        const OrderModel first = servedOrderOnTillA(QStringLiteral("t2"));
        OrderRequest request;
        request.items = {line("dal", "Dal Makhani", 155.0, 1, OrderItemStatus::served)};
        request.tableId = QStringLiteral("t2");
        request.tableName = QStringLiteral("Table 2");
        QString refusal;
        try {
            awaitTask(orders(*m_b).createOrder(request));
        } catch (...) {
            refusal = errorText(std::current_exception());
        }
        QCOMPARE(refusal, QStringLiteral("Exception: Table 2 already has an open order (#%1). Add the items to that "
                                         "order or choose another table.")
                              .arg(first.orderNumber));
        settle(*m_b);
        QCOMPARE(allInStore("orders").size(), 1);
        QCOMPARE(inStore("tables/t2")->value("currentOrderId").toString(), first.id);

        OrderModel stray;
        stray.id = QStringLiteral("stray");
        stray.orderNumber = 77;
        stray.tableId = QStringLiteral("t2");
        stray.tableName = QStringLiteral("Table 2");
        stray.items = {line("dal", "Dal Makhani", 155.0, 1, OrderItemStatus::served)};
        stray.status = OrderStatus::served;
        m_served->put({{kStore + "orders/stray", stray.toFirestore()}});
        awaitTask(orders(*m_b).cancelOrder(stray.id));
        settle(*m_b);
        QCOMPARE(inStore("orders/stray")->value("status").toString(), QString("cancelled"));
        QCOMPARE(inStore("tables/t2")->value("currentOrderId").toString(), first.id);
        awaitTask(orders(*m_a).cancelOrder(first.id));
        settle(*m_a);
        QCOMPARE(inStore("tables/t2")->value("status").toString(), QString("available"));
    }
};

QTEST_MAIN(TestServedOrderTills)
#include "tst_served_order_tills.moc"
