#pragma once
#include "domain/records/bill_model.h"

#include <QCoroTask>
#include <optional>

// What checkout needs of the bills data layer: the store's next bill number, and the two
// saves, both under the bill's own id so a retried sale replaces its earlier attempt. Bills
// with a coupon or points go through the reward-bill save behind these. An order's bill is
// found by its order, so an order is never billed twice.
class BillBook
{
public:
    virtual ~BillBook() = default;
    virtual QCoro::Task<qint64> getNextBillNumber() = 0;
    virtual QCoro::Task<> saveBillLocally(BillModel bill) = 0;
    virtual QCoro::Task<> saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount) = 0;
    virtual QCoro::Task<std::optional<BillModel>> billForOrder(QString orderId) = 0;
};
