#include "features/billing/services/billing_service.h"

#include "core/async/async_mutex.h"
#include "core/data/db/database_error.h"
#include "core/data/storage/order_bill_commit.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "features/billing/services/checkout_service.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QScopeGuard>

BillingService::BillingService(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

BillingService::~BillingService() = default;

QString BillingService::orderBillId(const OrderBill& request)
{
    const bool reward = request.couponId.has_value() || request.loyaltyPoints >= 1;
    return (reward ? QStringLiteral("reward_order_") : QStringLiteral("order_bill_")) + request.order.id;
}

double BillingService::orderServiceCharge(double orderTotal, double serviceChargePercent)
{
    return Money::roundToPaise(serviceChargePercent * Money::roundToPaise(orderTotal) / 100);
}

double BillingService::orderBillTotal(double orderTotal, double discount, double serviceChargePercent)
{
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
        const auto found = m_orderTurns.find(orderId);
        if (found != m_orderTurns.end() && found->use_count() == 1)
            m_orderTurns.erase(found);
    });
    std::shared_ptr<AsyncMutex> turns = m_orderTurns.value(orderId);
    if (!turns) {
        turns = std::make_shared<AsyncMutex>();
        m_orderTurns.insert(orderId, turns);
    }
    const auto turn = co_await turns->lock();

    const QString billed = QStringLiteral("Order #%1 is already billed.").arg(request.order.orderNumber);
    if (std::optional<BillModel> existing = co_await collaborators.bills->billForOrder(orderId))
        throw OrderAlreadyBilled(billed, std::move(existing));
    const qint64 billNumber = co_await collaborators.bills->getNextBillNumber();
    const BillModel bill = buildOrderBill(request, orderBillId(request), billNumber, collaborators.clock->now());
    bool beaten = false;
    try {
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
