/*
 * Produces the demo's sales history and what follows from it: orders, bills, credit transactions,
 * loyalty entries, customers and the kitchen's open orders. putSales goes first and leaves facts
 * about each sale and sums per customer in the SeedRun. putRepayments pays back part of each
 * credit sale and adjusts those sums and the stored bills, and putCustomers then writes the
 * results into the customer documents. putOpenOrders stands apart: its orders have no bill and
 * count in no total.
 */
#include "core/data/demo/seed/demo_menu.h"
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"
#include "domain/records/bill_model.h"
#include "models/customer_model.h"
#include "models/order_model.h"
#include "domain/records/transaction_model.h"

#include <array>
#include <cmath>

namespace DemoSeed {
namespace {

const QString kOrders = QStringLiteral("orders");

// Spreads sales over the days, denser towards the present: 60 today, 240 over days 1 to 6, 500
// over days 7 to 29, the rest over days 30 to 180. Sale 60 falls one day back, sale 65 six days,
// and sale 66 one day again, so sale numbers do not follow time.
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

// Every tenth sale is a credit sale and goes to customer b / 10, so no customer has two of them.
// The other sales below 500 are numbered without gaps, 1 to 0, 9 to 8, 11 to 9, and wrapped at
// 150, which gives each of the first 150 customers three. Later sales just use b % 200.
int saleCustomer(int b)
{
    if (b % 10 == 0)
        return b / 10;
    if (b < 500)
        return (b - b / 10 - 1) % 150;
    return b % 200;
}

// Copies name and price from the product into the line, so the order carries its own values. The
// kotNumber of 1 matches the currentKotNumber that order() sets.
OrderItem orderLine(const ProductModel& product, int quantity, OrderItemStatus status)
{
    OrderItem line;
    line.productId = product.id;
    line.name = product.name;
    line.price = product.price;
    line.quantity = quantity;
    line.unit = QStringLiteral("pcs");
    line.status = status;
    line.kotNumber = 1;
    line.kitchenStation = product.kitchenStation;
    return line;
}

// The order's common fields; callers set the status and notes.
OrderModel order(int index, const QList<OrderItem>& lines, OrderType type, int table, int waiter, int customer,
                 qint64 time)
{
    OrderModel o;
    o.id = id(QStringLiteral("orders"), index);
    o.orderNumber = index + 1;
    // A negative table means no table, and the table fields then keep their defaults.
    if (table >= 0) {
        o.tableId = id(QStringLiteral("tables"), table);
        o.tableName = QStringLiteral("T%1").arg(table + 1);
    }
    o.items = lines;
    o.orderType = type;
    o.waiterId = id(QStringLiteral("staff"), waiter);
    o.waiterName = staffName(waiter);
    o.currentKotNumber = 1;
    o.createdAt = Timestamp::fromMicroseconds(time);
    o.updatedAt = o.createdAt;
    o.customerName = customerName(customer);
    o.customerPhone = customerPhone(customer);
    return o;
}

}  // namespace

// Writes an order and a bill for each sale, plus a ledger transaction for credit sales and a
// loyalty entry for the first 500. Later steps depend on its numbering: putRepayments reads every
// tenth sale up to 1990, open orders start at 2000 and repayments at transaction 200, so kSales
// has to stay above 1990 and not exceed 2000.
void putSales(SeedRun& run)
{
    static const std::array<OrderType, 3> types = {OrderType::dineIn, OrderType::takeaway, OrderType::delivery};
    run.sales.reserve(kSales);
    for (int b = 0; b < kSales; ++b) {
        const int h = dayOffset(b);
        // Past sales fall between 10:00 and 21:59. Today's 60 are spread evenly over the time
        // since midnight: (b + 1) / 61 stays below 1, so none lies in the future even shortly
        // after the day begins. Multiplying before dividing keeps the integer division from giving
        // 0.
        const qint64 t = h > 0 ? run.past(h) + (b % 12 + 10) * kHour + (b % 60) * kMinute
                               : run.today() + (run.now() - run.today()) * (b + 1) / 61;
        const bool credit = b % 10 == 0;
        const int d = saleCustomer(b);
        const OrderType type = types.at(b % 3);
        // Dine-in sales have b divisible by 3, so b % 30 picks only every third table: T1, T4, up
        // to T28.
        const int table = type == OrderType::dineIn ? b % 30 : -1;
        const int waiter = (b % 7) * 4;
        // putCurrentRegisters looks for the same staff indices, 3 to 27 in steps of 4, to find
        // each cashier's sales.
        const int cashier = (b % 7) * 4 + 3;

        QList<OrderItem> lines;
        double subtotal = 0;
        // Two to four lines. Sale 1 has three, with products 7, 20 and 33 in quantities 2, 3 and
        // 1.
        for (int k = 0; k < b % 3 + 2; ++k) {
            const ProductModel& product = run.products.at((7 * b + 13 * k) % kProducts);
            const int quantity = (b + k) % 3 + 1;
            lines.append(orderLine(product, quantity, OrderItemStatus::served));
            subtotal += product.price * quantity;
        }
        // These 50 sales spend 5 points for a discount of 5.0 and earn none; the ledger entry
        // below has to agree with the bill.
        const bool redeems = b >= 450 && b < 500;

        OrderModel sale = order(b, lines, type, table, waiter, d, t);
        sale.status = OrderStatus::billed;

        BillModel bill;
        bill.id = id(QStringLiteral("bills"), b);
        bill.billNumber = b + 1;
        bill.createdAt = sale.createdAt;
        bill.date = run.date(t);
        bill.customerId = id(QStringLiteral("customers"), d);
        bill.customerName = customerName(d);
        for (const OrderItem& line : lines)
            bill.items.append(line.toCartItem());
        bill.subtotal = subtotal;
        bill.discount = b % 7 == 0 ? 10.0 : 0.0;
        bill.loyaltyPoints = redeems ? 5 : 0;
        bill.loyaltyDiscount = redeems ? 5.0 : 0.0;
        // Both discounts come off before tax. A subtotal of 400 less 10 leaves 390 taxable, 9.75
        // for each tax half and a total of 409.50. The total uses the already rounded halves, so
        // it agrees with the tax amounts on the bill.
        const double taxable = subtotal - bill.discount - bill.loyaltyDiscount;
        bill.cgst = money(taxable * 0.025);
        bill.sgst = bill.cgst;
        bill.totalTax = 2 * bill.cgst;
        bill.total = money(taxable + 2 * bill.cgst);
        bill.gstBreakdown = QList<GstLineItem>{{QStringLiteral("996331"), taxable, 5.0, bill.cgst, bill.sgst}};
        // Credit sales have even numbers, so cash is left with the even numbers that are not
        // multiples of ten. The register seed counts only cash sales.
        bill.paymentMethod = credit ? PaymentMethod::udhar : b % 2 == 0 ? PaymentMethod::cash : PaymentMethod::upi;
        bill.receivedAmount = credit ? 0.0 : bill.total;
        if (credit)
            bill.creditAmount = bill.total;
        bill.orderId = sale.id;
        bill.orderType = enumName(type);
        bill.tableId = sale.tableId;
        bill.tableName = sale.tableName;
        bill.waiterId = sale.waiterId;
        bill.waiterName = sale.waiterName;

        QVariantMap orderDocument = sale.toFirestore();
        // billId is added to the finished map, as cashierId is to the bill's below, because
        // neither is set on the model.
        orderDocument.insert(QStringLiteral("billId"), bill.id);
        run.put(kOrders, b, std::move(orderDocument));
        QVariantMap billDocument = bill.toFirestore();
        billDocument.insert(QStringLiteral("cashierId"), id(QStringLiteral("staff"), cashier));
        run.put(QStringLiteral("bills"), b, std::move(billDocument));

        const double total = bill.total;
        const QString& customerId = *bill.customerId;
        // Exactly one entry per sale, so the list index equals b. putRepayments relies on this
        // when it looks up sale j * 10.
        run.sales.append({bill.id, t, bill.date, total, enumName(bill.paymentMethod),
                          id(QStringLiteral("staff"), cashier), d, lines.first().name});

        if (credit) {
            TransactionModel purchase;
            purchase.customerId = customerId;
            purchase.type = TransactionType::purchase;
            purchase.amount = total;
            purchase.billId = bill.id;
            purchase.note = QStringLiteral("Restaurant bill %1 on credit").arg(b + 1);
            purchase.createdAt = bill.createdAt;
            // b / 10 numbers the credit sales without gaps from 0, and the repayments follow from
            // 200.
            run.put(QStringLiteral("transactions"), b / 10, purchase.toFirestore());
            run.creditBalance[d] += total;
            // Can be set without a comparison: each customer has one credit sale, and the
            // repayments come later.
            run.lastTransaction[d] = t;
        }

        if (b < 500) {
            // One point for each full 100 of the total, so 409.50 earns 4. A redeeming sale
            // records -5 and earns nothing.
            const qint64 points = redeems ? -5 : qint64(std::floor(total / 100.0));
            run.put(QStringLiteral("loyaltyLedger"), b,
                    {
                        {QStringLiteral("customerId"), customerId},
                        {QStringLiteral("billId"), bill.id},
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
            // Only loyalty customers have these sums. They add up the same points and totals as
            // the ledger entries, so a customer's points equal the sum of their entries.
            if (d < kLoyaltyCustomers) {
                run.loyaltyPoints[d] += points;
                run.lifetimeSpend[d] += total;
                run.visits[d] += 1;
                // Sales do not come in time order, so the latest visit has to be found by
                // comparison.
                if (!run.lastVisit[d] || t > *run.lastVisit[d])
                    run.lastVisit[d] = t;
            }
        }
    }
}

// Pays back each of the 200 credit sales in two rounds of 30 percent. Of a bill of 1000, 300 is
// repaid twice and 400 stays on the customer's balance. The bills and sale facts of putSales must
// exist.
void putRepayments(SeedRun& run)
{
    for (int i = 0; i < 400; ++i) {
        const int j = i % 200;
        const int n = i < 200 ? 1 : 2;
        const SaleFacts& sale = run.sales.at(j * 10);
        const double amount = money(0.3 * sale.total);
        // The first repayment comes one third of the way from the sale to now, the second two
        // thirds, so both lie between the two.
        const qint64 time = sale.time + (run.now() - sale.time) * n / 3;
        TransactionModel repayment;
        repayment.customerId = id(QStringLiteral("customers"), sale.customer);
        repayment.type = TransactionType::payment;
        repayment.amount = amount;
        repayment.billId = sale.billId;
        repayment.note = QStringLiteral("Part repayment %1 for bill %2").arg(n).arg(j * 10 + 1);
        // As 200 is even, i and j have the same parity, and both repayments of a bill use the same
        // mode.
        repayment.paymentMode = i % 2 == 0 ? QStringLiteral("cash") : QStringLiteral("upi");
        repayment.createdAt = Timestamp::fromMicroseconds(time);
        run.put(QStringLiteral("transactions"), 200 + i, repayment.toFirestore());
        run.creditBalance[sale.customer] -= amount;
        if (!run.lastTransaction[sale.customer] || time > *run.lastTransaction[sale.customer])
            run.lastTransaction[sale.customer] = time;
        QVariantMap* bill = run.find(QStringLiteral("bills"), sale.billId);
        const QString collected = QStringLiteral("loyaltyCreditCollected");
        // The first round finds no value and starts from 0.0, and the second adds to it, so the
        // bill ends with the sum of both repayments.
        bill->insert(collected, real(bill->value(collected, 0.0).toDouble() + amount));
    }
}

// Writes the customers with the balances and last transactions left by sales and repayments, so it
// must run after both. The first kLoyaltyCustomers also get a loyalty document, stored under the
// customer's id, with the sums from putSales.
void putCustomers(SeedRun& run)
{
    for (int i = 0; i < kCustomers; ++i) {
        const QString customerId = id(QStringLiteral("customers"), i);
        CustomerModel customer;
        customer.id = customerId;
        customer.name = customerName(i);
        customer.phone = customerPhone(i);
        customer.address = QStringLiteral("%1, Lotus Residency, %2, Hyderabad").arg(i + 12).arg(area(i));
        customer.balance = money(run.creditBalance[i]);
        customer.createdAt = Timestamp::fromMicroseconds(run.start());
        customer.updatedAt = Timestamp::fromMicroseconds(run.now());
        // A customer without credit sales has no transaction, and the field stays unset.
        if (run.lastTransaction[i])
            customer.lastTransactionAt = Timestamp::fromMicroseconds(*run.lastTransaction[i]);
        run.put(QStringLiteral("customers"), i, customer.toFirestore());
        if (i >= kLoyaltyCustomers)
            continue;
        // The birthday day stops at 28, so it is valid in every month.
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

// Writes 200 orders without bills: 120 open ones, then 80 cancelled. The first 20 are dine-in
// orders at tables 0 to 19, one each; the others have no table. They do not enter run.sales, so
// they change neither registers nor customer sums.
void putOpenOrders(SeedRun& run)
{
    static const std::array<OrderStatus, 4> statuses = {OrderStatus::placed, OrderStatus::preparing,
                                                        OrderStatus::ready, OrderStatus::served};
    // Parallel to statuses, both indexed by i % 4, so an open order and its only line are at the
    // same stage. Lines of cancelled orders stay pending.
    static const std::array<OrderItemStatus, 4> lineStatuses = {OrderItemStatus::pending, OrderItemStatus::preparing,
                                                                OrderItemStatus::ready, OrderItemStatus::served};
    static const QStringList notes = {QStringLiteral("Mild spice, no chilli"), QStringLiteral("Extra chutney on the side"),
                                      QStringLiteral("Serve all dishes together")};
    for (int i = 0; i < 200; ++i) {
        const bool open = i < 120;
        const int table = i < 20 ? i : -1;
        const OrderType type = i < 20 ? OrderType::dineIn : i % 2 == 0 ? OrderType::takeaway : OrderType::delivery;
        const QList<OrderItem> lines = {orderLine(run.products.at((11 * i) % kProducts), i % 3 + 1,
                                                  open ? lineStatuses.at(i % 4) : OrderItemStatus::pending)};
        // Numbers continue after the sales at 2000, and creation times run from 5 to 204 minutes
        // ago, newest first.
        OrderModel o = order(2000 + i, lines, type, table, (i % 7) * 4, i, run.now() - (i + 5) * kMinute);
        o.status = open ? statuses.at(i % 4) : OrderStatus::cancelled;
        o.notes = open ? notes.at(i % 3) : QStringLiteral("Guest cancelled before preparation");
        o.isRush = open && i % 9 == 0;
        run.put(kOrders, 2000 + i, o.toFirestore());
    }
}

}  // namespace DemoSeed
