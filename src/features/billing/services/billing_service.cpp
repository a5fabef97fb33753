/*
 * Makes bills from open orders and from the rows of an imported CSV file, and stores them through
 * its collaborators. An order's bill goes through a permission check, a check of the request, a
 * turn per order and a lookup for an earlier bill before it gets a number and is saved. Imported
 * rows get their numbers as one block; they are then saved as a local batch in demo mode or sent
 * in chunks to a cloud function. The static builders write nothing, so amounts and fields can be
 * worked out apart from storage.
 */
#include "features/billing/services/billing_service.h"

#include "core/async/async_mutex.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"
#include "domain/functions/function_contract.h"
#include "domain/permissions/permission_modules.h"
#include "core/data/db/database_error.h"
#include "core/data/storage/order_bill_commit.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "features/billing/services/checkout_service.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QScopeGuard>
#include <QSet>
#include <stdexcept>

namespace {

// What the import's calls have come to, shared by the calls in flight.
struct ImportTally
{
    // Counts the bills of the calls that have answered so far, in whatever order they finish.
    qsizetype stored = 0;
    // The first error alone is kept; null after all calls means that each one succeeded.
    std::exception_ptr failure;
};

// One chunk to the cloud's import function; its count (the chunk's size when the reply has
// none) joins the tally as soon as it answers, whatever the other calls do meanwhile.
QCoro::Task<> sendImportChunk(const CloudFunctionHelper* functions, QVariantMap request, qsizetype size,
                              std::shared_ptr<ImportTally> tally, qsizetype total, BillingService::ImportProgress onProgress)
{
    // Nothing is thrown out of this coroutine: an error goes into the tally, so one failed chunk
    // does not keep importBills from waiting for the others.
    try {
        const QVariantMap reply = co_await functions->call(CloudFunctions::importHistoricalBills, std::move(request));
        const QVariant imported = reply.value(QStringLiteral("imported"));
        // A reported 0 counts as 0; the chunk's size stands in just for a missing or null count.
        tally->stored += imported.isValid() && !imported.isNull() ? imported.toLongLong() : size;
        if (onProgress)
            onProgress(tally->stored, total);
    } catch (...) {
        if (!tally->failure)
            tally->failure = std::current_exception();
    }
}

// A bill's transfer form without the amounts an imported sale never has.
QVariantMap importedBillMap(const BillModel& bill)
{
    QVariantMap map = bill.toMap();
    for (const char* zero : {"discount", "loyaltyPoints", "loyaltyDiscount", "serviceCharge", "cgst", "sgst", "totalTax"})
        map.remove(QLatin1String(zero));
    return map;
}

}  // namespace

BillingService::BillingService(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

BillingService::~BillingService() = default;

// The id follows from the order, so a repeated attempt with the same request gets the same one.
// Order "7" gives "order_bill_7", or "reward_order_7" with a coupon or at least one loyalty point.
QString BillingService::orderBillId(const OrderBill& request)
{
    const bool reward = request.couponId.has_value() || request.loyaltyPoints >= 1;
    return (reward ? QStringLiteral("reward_order_") : QStringLiteral("order_bill_")) + request.order.id;
}

// The charge is taken on the order's total before any discount, and the total is rounded before
// the percentage: 5% of 199.99 is 9.9995, rounded to 10.00.
double BillingService::orderServiceCharge(double orderTotal, double serviceChargePercent)
{
    return Money::roundToPaise(serviceChargePercent * Money::roundToPaise(orderTotal) / 100);
}

double BillingService::orderBillTotal(double orderTotal, double discount, double serviceChargePercent)
{
    // Adds whole paise as integers, so no binary fractions build up. A total of 200, a discount of
    // 20 and a charge of 5% give 20000 - 2000 + 1000 = 19000 paise, or 190. The result can be
    // negative; createBillFromOrder refuses that.
    const qint64 total = Money::paise(orderTotal) - Money::paise(discount)
        + Money::paise(orderServiceCharge(orderTotal, serviceChargePercent));
    return Money::rupees(total);
}

BillModel BillingService::buildOrderBill(const OrderBill& request, const QString& billId, qint64 billNumber,
                                         const Timestamp& now)
{
    const OrderModel& order = request.order;
    const double orderTotal = order.total();
    BillModel bill;
    bill.id = billId;
    bill.billNumber = billNumber;
    for (const OrderItem& line : order.items)
        bill.items.append(line.toCartItem());
    bill.total = orderBillTotal(orderTotal, request.discount, request.serviceChargePercent);
    bill.paymentMethod = request.paymentMethod;
    bill.customerId = request.customerId;
    bill.customerName = request.customerName;
    // The bill counts as paid exactly, so its text and invoice show a change of zero.
    bill.receivedAmount = bill.total;
    bill.createdAt = now;
    bill.date = CheckoutService::dateText(now);
    bill.orderId = order.id;
    bill.tableId = order.tableId;
    bill.tableName = order.tableName;
    bill.waiterId = order.waiterId;
    bill.waiterName = order.waiterName;
    bill.orderType = order.orderTypeName();
    bill.subtotal = Money::roundToPaise(orderTotal);
    bill.discount = Money::roundToPaise(request.discount);
    bill.couponId = request.couponId;
    bill.couponCode = request.couponCode;
    bill.loyaltyPoints = request.loyaltyPoints;
    bill.loyaltyDiscount = Money::roundToPaise(request.loyaltyDiscount);
    bill.serviceCharge = orderServiceCharge(orderTotal, request.serviceChargePercent);
    // A tax result brings its own final total, which replaces the one worked out above. The
    // received amount has to be set again, or it would still hold the total before tax.
    if (request.tax) {
        bill.totalTax = request.tax->totalTax;
        bill.cgst = request.tax->cgst;
        bill.sgst = request.tax->sgst;
        bill.total = request.tax->total;
        bill.receivedAmount = bill.total;
        bill.gstBreakdown = request.tax->breakdown;
    }
    return bill;
}

// The order of the steps matters: permission and request are checked before anything is locked,
// and the number is asked for after the search for an earlier bill, so an order found billed does
// not ask for one.
QCoro::Task<BillModel> BillingService::createBillFromOrder(OrderBill request)
{
    const Collaborators& collaborators = m_collaborators;
    co_await collaborators.guard->requireAction(QStringLiteral("/billing"), PermissionAction::create);
    // A credit bill without its customer would be saved as a plain one, owed by nobody.
    if (request.paymentMethod == PaymentMethod::udhar && !request.customerId)
        throw DatabaseError::state(creditNeedsCustomer);
    if (orderBillTotal(request.order.total(), request.discount, request.serviceChargePercent) < 0)
        throw DatabaseError::state(negativeTotal);

    const QString orderId = request.order.id;
    // Declared before the turn, so it runs after the turn is given back: once no other call of
    // the order holds the turns, they go.
    const auto forgetTurns = qScopeGuard([this, orderId] {
        // A count of 1 means that the map alone still holds the mutex. The local pointer `turns`
        // is also declared after this guard and so is already released, while a call waiting for
        // its turn holds a pointer of its own and keeps the entry.
        const auto found = m_orderTurns.find(orderId);
        if (found != m_orderTurns.end() && found->use_count() == 1)
            m_orderTurns.erase(found);
    });
    // A missing key gives a null pointer. There is no await between this lookup and the insert, so
    // another coroutine on the same thread cannot slip in and make a second mutex for the order.
    std::shared_ptr<AsyncMutex> turns = m_orderTurns.value(orderId);
    if (!turns) {
        turns = std::make_shared<AsyncMutex>();
        m_orderTurns.insert(orderId, turns);
    }
    const auto turn = co_await turns->lock();

    const QString billed = QStringLiteral("Order #%1 is already billed.").arg(request.order.orderNumber);
    // Has to come after the lock: a second tap on the same order waits for the first call and then
    // finds its bill here.
    std::optional<BillModel> existing = co_await collaborators.bills->billForOrder(orderId);
    if (existing)
        throw OrderAlreadyBilled(billed, std::move(existing));

    const qint64 billNumber = co_await collaborators.bills->getNextBillNumber();
    const BillModel bill = buildOrderBill(request, orderBillId(request), billNumber, collaborators.clock->now());
    // C++ does not allow co_await inside a catch block, so the handler just sets this flag and the
    // landed bill is looked up afterwards.
    bool beaten = false;
    try {
        // The customer id is set here, since a credit request without one was refused at the
        // start. The debt is bill.total, which includes the tax when there is one.
        if (request.paymentMethod == PaymentMethod::udhar)
            co_await collaborators.bills->saveBillWithUdharAtomic(bill, *request.customerId, bill.total);
        else
            co_await collaborators.bills->saveBillLocally(bill);
    } catch (const OrderAlreadyBilled&) {
        beaten = true;
    }
    // Another till's bill landed first: its bill is the order's, with its number.
    if (beaten) {
        std::optional<BillModel> landed = co_await collaborators.bills->billForOrder(orderId);
        throw OrderAlreadyBilled(billed, std::move(landed));
    }
    if (collaborators.trackActivity)
        collaborators.trackActivity();
    co_return BillModel(bill);
}

// Pairs rows and numbers by position and stops at the shorter list: five rows with three numbers
// give three bills.
QList<BillModel> BillingService::buildImportedBills(const QList<ImportedBillRow>& rows, const QList<qint64>& numbers,
                                                   const Clock& clock)
{
    QList<BillModel> bills;
    QSet<QString> ids;
    for (qsizetype i = 0; i < rows.size() && i < numbers.size(); ++i) {
        const ImportedBillRow& row = rows.at(i);
        BillModel bill;
        // Many bills are made within one millisecond: the random part alone may repeat.
        do {
            bill.id = generateSafeId(QStringLiteral("bill"), clock);
        } while (ids.contains(bill.id));
        ids.insert(bill.id);
        bill.billNumber = numbers.at(i);
        // One made-up line carries the whole amount, so that the items agree with subtotal, total
        // and received amount.
        CartItem line;
        line.productId = QStringLiteral("csv_import");
        line.name = row.description.value_or(QStringLiteral("Imported bill"));
        line.price = row.amount;
        line.quantity = 1;
        line.unit = QStringLiteral("service");
        bill.items = {line};
        bill.total = row.amount;
        bill.subtotal = row.amount;
        bill.receivedAmount = row.amount;
        bill.paymentMethod = row.paymentMethod;
        bill.customerName = row.customerName;
        // The bill is dated by its sale, not by the import; the clock is used for the id alone.
        bill.createdAt = row.date;
        bill.date = CheckoutService::dateText(row.date);
        bills.append(std::move(bill));
    }
    return bills;
}

QCoro::Task<qsizetype> BillingService::importBills(QList<ImportedBillRow> rows, ImportProgress onProgress) const
{
    const Collaborators& c = m_collaborators;
    co_await c.guard->requireAction(PermissionModules::billing, PermissionAction::create);
    // Checked before any bill numbers are reserved, so a device that cannot import uses none up.
    if (!c.storage || !c.database || !c.stores || !c.functions)
        throw std::runtime_error("Bills cannot be imported on this device.");
    if (rows.isEmpty())
        co_return 0;
    const QList<qint64> numbers = co_await c.storage->reserveBillNumbers(int(rows.size()));
    const QList<BillModel> bills = buildImportedBills(rows, numbers, *c.clock);
    const qsizetype total = rows.size();
    // Demo data stays local: the batch is saved in storage and the cloud function is not called.
    if (c.database->isDemo()) {
        co_await c.storage->saveBillsBatch(bills, onProgress);
        co_return qsizetype(bills.size());
    }
    const QString storeId = c.stores->storeId().value_or(QString());
    auto tally = std::make_shared<ImportTally>();
    std::vector<QCoro::Task<>> calls;
    // The last chunk takes what is left: if importChunkSize were 100, 250 bills would go out as
    // 100, 100 and 50.
    for (qsizetype start = 0; start < bills.size(); start += importChunkSize) {
        QVariantList chunk;
        for (qsizetype i = start; i < std::min(bills.size(), start + importChunkSize); ++i)
            chunk.append(importedBillMap(bills.at(i)));
        QVariantMap request{{QStringLiteral("storeId"), storeId}, {QStringLiteral("bills"), chunk}};
        const qsizetype size = chunk.size();
        // A QCoro task starts running when it is created, so the chunks are in flight side by side
        // before the first one is awaited below.
        calls.push_back(sendImportChunk(c.functions, std::move(request), size, tally, total, onProgress));
    }
    // Waits for all calls before looking at the failure, so the count in the error message is
    // final.
    for (QCoro::Task<>& call : calls)
        co_await call;
    // Some chunks may be stored although another failed, so the message says how many, as in "(200
    // of 250 bills were stored by the other calls)".
    if (tally->failure)
        throw std::runtime_error((errorText(tally->failure) + QStringLiteral(" (") + QString::number(tally->stored) +
                                  QStringLiteral(" of ") + QString::number(total) +
                                  QStringLiteral(" bills were stored by the other calls)"))
                                     .toStdString());
    if (c.trackActivity)
        c.trackActivity();
    co_return total;
}
