#include "order_tills.h"

#include "core/data/storage/order_bill_commit.h"
#include "core/utils/money.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/services/checkout_service.h"
#include "features/billing/services/gst_service.h"
#include "core/modules/service_set.h"
#include "network_store_link.h"
#include "store/document_store_thread.h"
#include "support/served_functions.h"
#include "support/served_store_fixture.h"
#include "support/task_probe.h"

#include <QSet>
#include <QtTest>

namespace {

struct DayProduct
{
    const char* id;
    const char* name;
    double price;
    const char* hsn;
};

// Six dishes with paise prices, under two HSN codes.
const QList<DayProduct> dayMenu{{"dal", "Dal Makhani", 155.0, "996331"},   {"roti", "Butter Roti", 38.75, "996331"},
                                {"lassi", "Sweet Lassi", 62.5, "2202"},     {"paneer", "Paneer Tikka", 214.45, "996331"},
                                {"chai", "Masala Chai", 24.95, "2202"},     {"kulfi", "Kulfi", 57.55, "996331"}};

CartItem dayLine(int dish, qint64 quantity)
{
    CartItem item;
    item.productId = QString::fromLatin1(dayMenu.at(dish).id);
    item.name = QString::fromLatin1(dayMenu.at(dish).name);
    item.price = dayMenu.at(dish).price;
    item.quantity = quantity;
    return item;
}

QList<ProductModel> dayProducts()
{
    QList<ProductModel> products;
    for (const DayProduct& dish : dayMenu) {
        ProductModel product;
        product.id = QString::fromLatin1(dish.id);
        product.name = QString::fromLatin1(dish.name);
        product.price = dish.price;
        product.hsnCode = QString::fromLatin1(dish.hsn);
        products.append(product);
    }
    return products;
}

UserSettings gstAtFive()
{
    UserSettings settings;
    settings.gstEnabled = true;
    settings.taxRate = 5;
    return settings;
}

// A CSV field as a whole number of paise.
qint64 csvPaise(const QString& field)
{
    return Money::paise(field.toDouble());
}

}  // namespace

// A day of sales on two tills of one store over the store of record, in this process or as the
// local cloud serves it over the network with its rules: counter sales in cash,
// UPI and on credit, dine-in orders on five tables (one table asked for twice, one order billed
// on both tills at once, one billed with a till's link cut while both tills sell at the counter),
// all with the store's 5 % GST. At
// the close: every bill once, each order billed once, no bill number twice, the guest's khata
// equal to its entries, and the month's GST report equal to a hand sum of its CSV to the paisa.
class DayOfSalesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SharedStore> m_store;
    std::unique_ptr<ServedStoreFixture> m_served;
    std::unique_ptr<Till> m_a;
    std::unique_ptr<Till> m_b;

    QList<QVariantMap> allInStore(const QString& collection) const
    {
        QuerySpec all;
        all.path = storePath + collection;
        QList<QVariantMap> documents;
        const QList<StoredDocument> stored =
            m_served ? awaitTask(m_served->cloud().store()->runQuery(all)) : m_store->store->query(all);
        for (const StoredDocument& document : stored)
            documents.append(document.data);
        return documents;
    }
    QVariantMap inStore(const QString& path) const
    {
        const std::optional<StoredDocument> stored = m_served ? awaitTask(m_served->cloud().store()->getDocument(storePath + path))
                                                              : m_store->store->read(storePath + path);
        return stored ? stored->data : QVariantMap();
    }

    // The store, its five tables, its guest and its menu; a served store has them from the
    // cloud itself, as registration and the owner's set-up leave them.
    void openStore(bool served)
    {
        m_store = std::make_unique<SharedStore>(Engine::cloud);
        const QString owner = QStringLiteral("owner1");
        const QString email = QStringLiteral("owner@spice.test");
        if (served) {
            m_served = std::make_unique<ServedStoreFixture>(m_store->clock);
            m_store->reach = [this, owner, email] { return m_served->linkAs(owner, email, m_store->clock); };
            m_store->functions = servedFunctions(m_served->http(), m_served->origin(), m_served->idTokenFor(owner, email));
        }
        m_a = std::make_unique<Till>(*m_store, QStringLiteral("tillA"));
        m_b = std::make_unique<Till>(*m_store, QStringLiteral("tillB"));
        QList<std::pair<QString, QVariantMap>> records;
        for (int table = 1; table <= 5; ++table)
            records.append({QStringLiteral("tables/t%1").arg(table),
                            {{"number", qint64(table)}, {"capacity", qint64(4)}, {"floor", qint64(0)}, {"status", "available"}}});
        records.append({QStringLiteral("customers/g1"), {{"name", "Gita"}, {"phone", "9876543210"}, {"balance", 0.0}}});
        for (const ProductModel& product : dayProducts())
            records.append({"products/" + product.id, product.toFirestore()});
        if (served) {
            QList<std::pair<QString, QVariantMap>> documents{
                {QStringLiteral("users/store1"),
                 {{"shopName", "Spice Route"}, {"status", "active"}, {"ownerUid", owner},
                  {"settings", QVariantMap{{"gstEnabled", true}, {"taxRate", 5.0}}}}}};
            for (const auto& [path, data] : records)
                documents.append({storePath + path, data});
            m_served->put(documents);
        } else {
            m_a->run(m_a->db().doc(QStringLiteral("users/store1")).set({{"shopName", "Spice Route"}, {"ownerUid", owner}}));
            for (const auto& [path, data] : records)
                m_a->seed(path, data);
        }
        m_a->settle();
        m_b->settle();
    }

    // A counter sale as the till's payment sheet makes it: its tax, and on credit the whole due.
    void counterSale(Till& till, const QList<CartItem>& lines, PaymentMethod method)
    {
        CheckoutService::Sale sale;
        sale.sold.items = lines;
        sale.method = method;
        sale.products = dayProducts();
        sale.tax = SaleTax::of(sale.sold, sale.products, gstAtFive());
        if (method == PaymentMethod::udhar) {
            sale.guestId = QStringLiteral("g1");
            sale.guestName = QStringLiteral("Gita");
            sale.creditAmount = SaleTax::amountDue(sale.sold, sale.tax);
        }
        const std::optional<BillModel> bill =
            till.run(till.context->services().get<CheckoutService>().completeBill(sale));
        QVERIFY(bill);
    }

    OrderModel placeOrder(Till& till, const QList<CartItem>& lines, const QString& table)
    {
        OrderRequest request;
        for (const CartItem& item : lines)
            request.items.append(line(item.productId, item.name, item.price, item.quantity, OrderItemStatus::pending));
        if (!table.isEmpty()) {
            request.tableId = table;
            request.tableName = QStringLiteral("Table ") + table.mid(1);
        } else {
            request.orderType = OrderType::takeaway;
        }
        const OrderModel order = till.run(till.orders().createOrder(request));
        till.run(till.orders().markAllItemsServed(order.id));
        return order;
    }

    // The order's bill as its billing page asks for it, then its completion.
    BillingService::OrderBill orderBill(const OrderModel& order, PaymentMethod method, double serviceCharge)
    {
        BillingService::OrderBill request;
        request.order = order;
        request.paymentMethod = method;
        request.serviceChargePercent = serviceCharge;
        if (method == PaymentMethod::udhar) {
            request.customerId = QStringLiteral("g1");
            request.customerName = QStringLiteral("Gita");
        }
        QList<CartItem> lines;
        for (const OrderItem& item : order.items)
            lines.append(item.toCartItem());
        const double beforeTax = BillingService::orderBillTotal(order.total(), 0, serviceCharge);
        request.tax = SaleTax::onAmount(beforeTax, lines, dayProducts(), gstAtFive());
        return request;
    }
    QCoro::Task<BillModel> billAndComplete(Till* till, BillingService::OrderBill request)
    {
        const BillModel bill = co_await till->context->services().get<BillingService>().createBillFromOrder(request);
        co_await till->orders().completeOrder(request.order.id);
        co_return BillModel(bill);
    }

private slots:
    void aDayOfSalesClosesEvenToThePaisa_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("store in this process") << false;
        QTest::newRow("store served by the local cloud") << true;
    }
    void aDayOfSalesClosesEvenToThePaisa()
    {
        QFETCH(bool, served);
        openStore(served);

        // The counter.
        counterSale(*m_a, {dayLine(0, 2), dayLine(1, 3)}, PaymentMethod::cash);
        counterSale(*m_b, {dayLine(2, 1), dayLine(4, 2)}, PaymentMethod::upi);
        counterSale(*m_a, {dayLine(3, 1)}, PaymentMethod::udhar);

        // The tables: table 1 is asked for on both tills.
        const OrderModel t1 = placeOrder(*m_a, {dayLine(0, 1), dayLine(1, 4), dayLine(2, 2)}, "t1");
        m_b->settle();
        QVERIFY(!m_b->failure(m_b->orders().createOrder([] {
                       OrderRequest again;
                       again.items = {line("chai", "Masala Chai", 24.95, 1)};
                       again.tableId = QStringLiteral("t1");
                       again.tableName = QStringLiteral("Table 1");
                       return again;
                   }()))
                     .isEmpty());
        const OrderModel t2 = placeOrder(*m_b, {dayLine(3, 2), dayLine(5, 2)}, "t2");
        const OrderModel t3 = placeOrder(*m_a, {dayLine(4, 3), dayLine(5, 1)}, "t3");
        const OrderModel t4 = placeOrder(*m_b, {dayLine(0, 1), dayLine(3, 1)}, "t4");
        const OrderModel takeaway = placeOrder(*m_a, {dayLine(2, 3)}, QString());
        m_a->settle();
        m_b->settle();

        // Table 1 on credit, billed on both tills at once.
        TaskProbe<BillModel> onA(billAndComplete(m_a.get(), orderBill(t1, PaymentMethod::udhar, 10)));
        TaskProbe<BillModel> onB(billAndComplete(m_b.get(), orderBill(t1, PaymentMethod::udhar, 10)));
        m_store->finish(onA);
        m_store->finish(onB);
        QVERIFY2(onA.hasError() != onB.hasError(), qPrintable(onA.errorText() + " | " + onB.errorText()));
        m_a->run(billAndComplete(m_a.get(), orderBill(t2, PaymentMethod::cash, 5)));
        m_b->run(billAndComplete(m_b.get(), orderBill(t3, PaymentMethod::upi, 0)));
        // Table 4 while till B's link is cut: judged by B's copy of the order, its table and the
        // guest, queued, and sent when the link is back.
        for (const QString& path : {"orders/" + t4.id, QStringLiteral("tables/t4"), QStringLiteral("customers/g1")})
            m_b->stored(path);
        m_b->cutLink(true);
        m_b->run(billAndComplete(m_b.get(), orderBill(t4, PaymentMethod::udhar, 0)));
        // The counter sells on both meanwhile: A numbers from the store, B on its own.
        counterSale(*m_a, {dayLine(5, 2)}, PaymentMethod::cash);
        counterSale(*m_b, {dayLine(4, 1), dayLine(1, 1)}, PaymentMethod::cash);
        counterSale(*m_a, {dayLine(2, 1)}, PaymentMethod::upi);
        m_b->cutLink(false);
        m_b->settle();
        m_a->run(billAndComplete(m_a.get(), orderBill(takeaway, PaymentMethod::cash, 0)));
        m_a->settle();
        m_b->settle();

        // Every bill once, each order billed once, no number twice.
        const QList<QVariantMap> bills = allInStore("bills");
        QCOMPARE(bills.size(), 3 + 5 + 3);
        QSet<qint64> numbers;
        QHash<QString, int> billsPerOrder;
        for (const QVariantMap& bill : bills) {
            numbers.insert(bill.value("billNumber").toLongLong());
            if (bill.contains("orderId"))
                ++billsPerOrder[bill.value("orderId").toString()];
        }
        QCOMPARE(numbers.size(), bills.size());
        for (const OrderModel& order : {t1, t2, t3, t4, takeaway})
            QCOMPARE(billsPerOrder.value(order.id), 1);
        for (const QVariantMap& order : allInStore("orders"))
            QCOMPARE(order.value("status").toString(), QString("billed"));
        for (const QVariantMap& table : allInStore("tables"))
            QCOMPARE(table.value("status").toString(), QString("available"));

        // The guest's khata equals its entries, and the entries the credit bills.
        qint64 entries = 0;
        for (const QVariantMap& entry : allInStore("transactions"))
            entries += Money::paise(entry.value("amount").toDouble());
        qint64 credited = 0;
        for (const QVariantMap& bill : bills)
            if (bill.value("paymentMethod").toString() == QLatin1String("udhar"))
                credited += Money::paise(bill.value("creditAmount").toDouble());
        QCOMPARE(allInStore("transactions").size(), 3);
        QCOMPARE(Money::paise(inStore(QStringLiteral("customers/g1")).value("balance").toDouble()), entries);
        QCOMPARE(entries, credited);

        // The month's GST report against a hand sum of its CSV.
        const GstService& gst = m_a->context->services().get<const GstService>();
        const QDate today = m_store->clock.now().toDateTime().date();
        const QList<BillModel> month = m_a->run(gst.getMonthlyBills(today.year(), today.month()));
        QCOMPARE(month.size(), bills.size());
        const GstSummary report = GstService::summaryOf(month);
        const QStringList rows = GstService::generateGstCsv(month).split("\r\n");
        QCOMPARE(rows.first(), QString("Bill No,Date,Subtotal,GST Rate,CGST,SGST,Total Tax,Total,Payment Method"));
        qint64 cgst = 0, sgst = 0, tax = 0, revenue = 0;
        for (qsizetype row = 1; row < rows.size(); ++row) {
            const QStringList fields = rows.at(row).split(',');
            QCOMPARE(fields.at(3), QString("5.0"));
            cgst += csvPaise(fields.at(4));
            sgst += csvPaise(fields.at(5));
            tax += csvPaise(fields.at(6));
            revenue += csvPaise(fields.at(7));
            QCOMPARE(csvPaise(fields.at(4)) + csvPaise(fields.at(5)), csvPaise(fields.at(6)));
        }
        QVERIFY(tax > 0);
        QCOMPARE(Money::paise(report.totalCgst), cgst);
        QCOMPARE(Money::paise(report.totalSgst), sgst);
        QCOMPARE(Money::paise(report.totalTax), tax);
        QCOMPARE(Money::paise(report.totalRevenue), revenue);
        QCOMPARE(Money::paise(report.totalTaxable), revenue - tax);
        // The taxable amount is the sum of the rate's lines.
        qint64 lines = 0;
        for (const HsnTotals& code : GstService::hsnBreakdownOf(month))
            lines += Money::paise(code.taxableAmount);
        QCOMPARE(lines, Money::paise(report.totalTaxable));
    }

    void cleanup()
    {
        m_b.reset();
        m_a.reset();
        m_served.reset();
        m_store.reset();
    }
};

QTEST_MAIN(DayOfSalesTest)
#include "tst_day_of_sales.moc"
