#include "core/data/demo/seed/demo_menu.h"
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

#include <cmath>

namespace DemoSeed {
namespace {

const QString kOrders = QStringLiteral("orders");

int dayOffset(int b)
{
    if (b < 60)
        return 0;
    if (b < 300)
        return (b - 60) % 6 + 1;
    if (b < 800)
        return (b - 300) % 23 + 7;
    return (b - 800) % 151 + 30;
}

int saleCustomer(int b)
{
    if (b % 10 == 0)
        return b / 10;
    if (b < 500)
        return (b - b / 10 - 1) % 150;
    return b % 200;
}

QString orderTypeName(int kind)
{
    static const QStringList names = {QStringLiteral("dineIn"), QStringLiteral("takeaway"), QStringLiteral("delivery")};
    return names.at(kind);
}

QVariantMap orderLine(const DemoProduct& product, int quantity, const QString& status)
{
    return {
        {QStringLiteral("productId"), product.id},
        {QStringLiteral("name"), product.name},
        {QStringLiteral("price"), real(product.price)},
        {QStringLiteral("quantity"), whole(quantity)},
        {QStringLiteral("unit"), QStringLiteral("pcs")},
        {QStringLiteral("itemNotes"), null()},
        {QStringLiteral("status"), status},
        {QStringLiteral("kotNumber"), whole(1)},
        {QStringLiteral("preparationStartedAt"), null()},
        {QStringLiteral("kitchenStation"), product.kitchenStation},
    };
}

QVariantMap cartLine(const QVariantMap& line)
{
    return {
        {QStringLiteral("productId"), line.value(QStringLiteral("productId"))},
        {QStringLiteral("name"), line.value(QStringLiteral("name"))},
        {QStringLiteral("price"), line.value(QStringLiteral("price"))},
        {QStringLiteral("quantity"), line.value(QStringLiteral("quantity"))},
        {QStringLiteral("unit"), line.value(QStringLiteral("unit"))},
    };
}

// The order record's fields; callers add the table, status and what else differs.
QVariantMap orderDocument(int number, const QVariantList& lines, const QString& status, int kind, int table,
                          int waiter, int customer, qint64 time)
{
    return {
        {QStringLiteral("orderNumber"), whole(number)},
        {QStringLiteral("tableId"), table >= 0 ? QVariant(id(QStringLiteral("tables"), table)) : null()},
        {QStringLiteral("tableName"), table >= 0 ? QVariant(QStringLiteral("T%1").arg(table + 1)) : null()},
        {QStringLiteral("items"), lines},
        {QStringLiteral("status"), status},
        {QStringLiteral("orderType"), orderTypeName(kind)},
        {QStringLiteral("waiterId"), id(QStringLiteral("staff"), waiter)},
        {QStringLiteral("waiterName"), staffName(waiter)},
        {QStringLiteral("notes"), null()},
        {QStringLiteral("currentKotNumber"), whole(1)},
        {QStringLiteral("createdAt"), SeedRun::ts(time)},
        {QStringLiteral("updatedAt"), SeedRun::ts(time)},
        {QStringLiteral("isRush"), false},
        {QStringLiteral("customerName"), customerName(customer)},
        {QStringLiteral("customerPhone"), customerPhone(customer)},
        {QStringLiteral("isCustomerOrder"), false},
        {QStringLiteral("isVip"), false},
    };
}

void insertIfPositive(QVariantMap& map, const QString& key, double value)
{
    if (value > 0)
        map.insert(key, real(value));
}

}  // namespace

void putSales(SeedRun& run)
{
    const QList<DemoProduct>& products = demoProducts();
    run.sales.reserve(kSales);
    for (int b = 0; b < kSales; ++b) {
        const int h = dayOffset(b);
        const qint64 t = h > 0 ? run.past(h) + (b % 12 + 10) * kHour + (b % 60) * kMinute
                               : run.today() + (run.now() - run.today()) * (b + 1) / 61;
        const bool credit = b % 10 == 0;
        const int d = saleCustomer(b);
        const int kind = b % 3;
        const int table = kind == 0 ? b % 30 : -1;
        const int waiter = (b % 7) * 4;
        const int cashier = (b % 7) * 4 + 3;

        QVariantList lines;
        QVariantList cartLines;
        double subtotal = 0;
        for (int k = 0; k < b % 3 + 2; ++k) {
            const DemoProduct& product = products.at((7 * b + 13 * k) % kProducts);
            const int quantity = (b + k) % 3 + 1;
            const QVariantMap line = orderLine(product, quantity, QStringLiteral("served"));
            cartLines.append(cartLine(line));
            lines.append(line);
            subtotal += product.price * quantity;
        }
        const double discount = b % 7 == 0 ? 10.0 : 0.0;
        const bool redeems = b >= 450 && b < 500;
        const qint64 loyaltyPoints = redeems ? 5 : 0;
        const double loyaltyDiscount = redeems ? 5.0 : 0.0;
        const double taxable = subtotal - discount - loyaltyDiscount;
        const double cgst = money(taxable * 0.025);
        const double total = money(taxable + 2 * cgst);

        const QString orderId = id(kOrders, b);
        const QString billId = id(QStringLiteral("bills"), b);
        const QString customerId = id(QStringLiteral("customers"), d);
        const QString paymentMethod = credit ? QStringLiteral("udhar") : b % 2 == 0 ? QStringLiteral("cash")
                                                                                 : QStringLiteral("upi");

        QVariantMap order = orderDocument(b + 1, lines, QStringLiteral("billed"), kind, table, waiter, d, t);
        order.insert(QStringLiteral("billId"), billId);
        run.put(kOrders, b, std::move(order));

        QVariantMap bill = {
            {QStringLiteral("billNumber"), whole(b + 1)},
            {QStringLiteral("items"), cartLines},
            {QStringLiteral("total"), real(total)},
            {QStringLiteral("paymentMethod"), paymentMethod},
            {QStringLiteral("customerId"), customerId},
            {QStringLiteral("customerName"), customerName(d)},
            {QStringLiteral("receivedAmount"), real(credit ? 0.0 : total)},
            {QStringLiteral("createdAt"), SeedRun::ts(t)},
            {QStringLiteral("date"), run.date(t)},
            {QStringLiteral("orderId"), orderId},
            {QStringLiteral("waiterId"), id(QStringLiteral("staff"), waiter)},
            {QStringLiteral("waiterName"), staffName(waiter)},
            {QStringLiteral("orderType"), orderTypeName(kind)},
            {QStringLiteral("gstBreakdown"),
             QVariantList{QVariantMap{
                 {QStringLiteral("hsnCode"), QStringLiteral("996331")},
                 {QStringLiteral("taxableAmount"), real(taxable)},
                 {QStringLiteral("gstRate"), real(5.0)},
                 {QStringLiteral("cgst"), real(cgst)},
                 {QStringLiteral("sgst"), real(cgst)},
             }}},
        };
        if (table >= 0) {
            bill.insert(QStringLiteral("tableId"), id(QStringLiteral("tables"), table));
            bill.insert(QStringLiteral("tableName"), QStringLiteral("T%1").arg(table + 1));
        }
        insertIfPositive(bill, QStringLiteral("subtotal"), subtotal);
        insertIfPositive(bill, QStringLiteral("discount"), discount);
        if (loyaltyPoints > 0)
            bill.insert(QStringLiteral("loyaltyPoints"), whole(loyaltyPoints));
        insertIfPositive(bill, QStringLiteral("loyaltyDiscount"), loyaltyDiscount);
        insertIfPositive(bill, QStringLiteral("cgst"), cgst);
        insertIfPositive(bill, QStringLiteral("sgst"), cgst);
        insertIfPositive(bill, QStringLiteral("totalTax"), 2 * cgst);
        if (credit)
            bill.insert(QStringLiteral("creditAmount"), real(total));
        bill.insert(QStringLiteral("cashierId"), id(QStringLiteral("staff"), cashier));
        const QString date = bill.value(QStringLiteral("date")).toString();
        run.put(QStringLiteral("bills"), b, std::move(bill));

        run.sales.append({billId, t, date, total, paymentMethod, id(QStringLiteral("staff"), cashier), d,
                          lines.first().toMap().value(QStringLiteral("name")).toString()});

        if (credit) {
            run.put(QStringLiteral("transactions"), b / 10,
                    {
                        {QStringLiteral("customerId"), customerId},
                        {QStringLiteral("type"), QStringLiteral("purchase")},
                        {QStringLiteral("amount"), real(total)},
                        {QStringLiteral("billId"), billId},
                        {QStringLiteral("note"), QStringLiteral("Restaurant bill %1 on credit").arg(b + 1)},
                        {QStringLiteral("paymentMode"), null()},
                        {QStringLiteral("createdAt"), SeedRun::ts(t)},
                    });
            run.creditBalance[d] += total;
            run.lastTransaction[d] = t;
        }

        if (b < 500) {
            const qint64 points = redeems ? -5 : qint64(std::floor(total / 100.0));
            run.put(QStringLiteral("loyaltyLedger"), b,
                    {
                        {QStringLiteral("customerId"), customerId},
                        {QStringLiteral("billId"), billId},
                        {QStringLiteral("kind"), redeems ? QStringLiteral("redeem") : QStringLiteral("earn")},
                        {QStringLiteral("points"), whole(points)},
                        {QStringLiteral("earned"), whole(redeems ? 0 : points)},
                        {QStringLiteral("amount"), real(redeems ? 5.0 : 0.0)},
                        {QStringLiteral("spend"), real(total)},
                        {QStringLiteral("visit"), whole(1)},
                        {QStringLiteral("actor"), storeId()},
                        {QStringLiteral("createdAt"), SeedRun::ts(t)},
                        {QStringLiteral("updatedAt"), SeedRun::ts(t)},
                    });
            if (d < kLoyaltyCustomers) {
                run.loyaltyPoints[d] += points;
                run.lifetimeSpend[d] += total;
                run.visits[d] += 1;
                if (!run.lastVisit[d] || t > *run.lastVisit[d])
                    run.lastVisit[d] = t;
            }
        }
    }
}

void putRepayments(SeedRun& run)
{
    for (int i = 0; i < 400; ++i) {
        const int j = i % 200;
        const int n = i < 200 ? 1 : 2;
        const SaleFacts& sale = run.sales.at(j * 10);
        const double amount = money(0.3 * sale.total);
        const qint64 time = sale.time + (run.now() - sale.time) * n / 3;
        run.put(QStringLiteral("transactions"), 200 + i,
                {
                    {QStringLiteral("customerId"), id(QStringLiteral("customers"), sale.customer)},
                    {QStringLiteral("type"), QStringLiteral("payment")},
                    {QStringLiteral("amount"), real(amount)},
                    {QStringLiteral("billId"), sale.billId},
                    {QStringLiteral("note"), QStringLiteral("Part repayment %1 for bill %2").arg(n).arg(j * 10 + 1)},
                    {QStringLiteral("paymentMode"), i % 2 == 0 ? QStringLiteral("cash") : QStringLiteral("upi")},
                    {QStringLiteral("createdAt"), SeedRun::ts(time)},
                });
        run.creditBalance[sale.customer] -= amount;
        if (!run.lastTransaction[sale.customer] || time > *run.lastTransaction[sale.customer])
            run.lastTransaction[sale.customer] = time;
        QVariantMap* bill = run.find(QStringLiteral("bills"), sale.billId);
        const QString collected = QStringLiteral("loyaltyCreditCollected");
        bill->insert(collected, real(bill->value(collected, 0.0).toDouble() + amount));
    }
}

void putCustomers(SeedRun& run)
{
    for (int i = 0; i < kCustomers; ++i) {
        const QString customerId = id(QStringLiteral("customers"), i);
        run.put(QStringLiteral("customers"), i,
                {
                    {QStringLiteral("name"), customerName(i)},
                    {QStringLiteral("phone"), customerPhone(i)},
                    {QStringLiteral("address"),
                     QStringLiteral("%1, Lotus Residency, %2, Hyderabad").arg(i + 12).arg(area(i))},
                    {QStringLiteral("balance"), real(money(run.creditBalance[i]))},
                    {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                    {QStringLiteral("updatedAt"), SeedRun::ts(run.now())},
                    {QStringLiteral("lastTransactionAt"),
                     run.lastTransaction[i] ? SeedRun::ts(*run.lastTransaction[i]) : null()},
                });
        if (i >= kLoyaltyCustomers)
            continue;
        run.putPath(SeedRun::path(QStringLiteral("loyaltyCustomers"), customerId),
                    {
                        {QStringLiteral("customerId"), customerId},
                        {QStringLiteral("name"), customerName(i)},
                        {QStringLiteral("phone"), customerPhone(i)},
                        {QStringLiteral("points"), whole(run.loyaltyPoints[i])},
                        {QStringLiteral("lifetimeSpend"), real(money(run.lifetimeSpend[i]))},
                        {QStringLiteral("visits"), whole(run.visits[i])},
                        {QStringLiteral("marketingConsent"), false},
                        {QStringLiteral("birthdayMonth"), whole(i % 12 + 1)},
                        {QStringLiteral("birthdayDay"), whole(i % 28 + 1)},
                        {QStringLiteral("lastVisitAt"), run.lastVisit[i] ? SeedRun::ts(*run.lastVisit[i]) : null()},
                        {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                        {QStringLiteral("updatedAt"), SeedRun::ts(run.now())},
                    });
    }
}

void putOpenOrders(SeedRun& run)
{
    static const QStringList statuses = {QStringLiteral("placed"), QStringLiteral("preparing"),
                                         QStringLiteral("ready"), QStringLiteral("served")};
    static const QStringList lineStatuses = {QStringLiteral("pending"), QStringLiteral("preparing"),
                                             QStringLiteral("ready"), QStringLiteral("served")};
    static const QStringList notes = {QStringLiteral("Mild spice, no chilli"), QStringLiteral("Extra chutney on the side"),
                                      QStringLiteral("Serve all dishes together")};
    const QList<DemoProduct>& products = demoProducts();
    for (int i = 0; i < 200; ++i) {
        const bool open = i < 120;
        const qint64 time = run.now() - (i + 5) * kMinute;
        const int table = i < 20 ? i : -1;
        const int kind = i < 20 ? 0 : i % 2 == 0 ? 1 : 2;
        const QVariantList lines = {orderLine(products.at((11 * i) % kProducts), i % 3 + 1,
                                              open ? lineStatuses.at(i % 4) : QStringLiteral("pending"))};
        QVariantMap order = orderDocument(2001 + i, lines, open ? statuses.at(i % 4) : QStringLiteral("cancelled"),
                                          kind, table, (i % 7) * 4, i, time);
        order.insert(QStringLiteral("notes"), open ? notes.at(i % 3) : QStringLiteral("Guest cancelled before preparation"));
        order.insert(QStringLiteral("isRush"), open && i % 9 == 0);
        run.put(kOrders, 2000 + i, std::move(order));
    }
}

}  // namespace DemoSeed
