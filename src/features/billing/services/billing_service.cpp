#include "features/billing/services/billing_service.h"

#include "core/async/async_mutex.h"
#include "core/data/db/database_error.h"
#include "core/utils/clock.h"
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
    return serviceChargePercent * orderTotal / 100;
}

double BillingService::orderBillTotal(double orderTotal, double discount, double serviceChargePercent)
{
    return orderTotal - discount + orderServiceCharge(orderTotal, serviceChargePercent);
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
    bill.subtotal = orderTotal;
    bill.discount = request.discount;
    bill.couponId = request.couponId;
    bill.couponCode = request.couponCode;
    bill.loyaltyPoints = request.loyaltyPoints;
    bill.loyaltyDiscount = request.loyaltyDiscount;
    bill.serviceCharge = orderServiceCharge(orderTotal, request.serviceChargePercent);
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

    if (std::optional<BillModel> existing = co_await collaborators.bills->billForOrder(orderId))
        co_return BillModel(*existing);
    const qint64 billNumber = co_await collaborators.bills->getNextBillNumber();
    const BillModel bill = buildOrderBill(request, orderBillId(request), billNumber, collaborators.clock->now());
    if (request.paymentMethod == PaymentMethod::udhar)
        co_await collaborators.bills->saveBillWithUdharAtomic(bill, *request.customerId, bill.total);
    else
        co_await collaborators.bills->saveBillLocally(bill);
    if (collaborators.trackActivity)
        collaborators.trackActivity();
    co_return BillModel(bill);
}
