/*
 * Guards the bill operations with a check for an open store and then picks the service that does
 * the work. Numbers and order lookups go to the device's storage; the two saves go there too
 * unless isRewardBill says otherwise. The check runs inside the coroutines, so its exception
 * reaches whoever awaits the task.
 */
#include "features/billing/services/offline_bill_book.h"

#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "features/khata/services/loyalty_service.h"

#include <stdexcept>

void OfflineBillBook::requireStore() const
{
    if (m_activeStore.basePath().isEmpty())
        throw std::runtime_error(noActiveStore.toStdString());
}

QCoro::Task<qint64> OfflineBillBook::getNextBillNumber()
{
    requireStore();
    co_return co_await m_storage.getNextBillNumber();
}

bool OfflineBillBook::isRewardBill(const BillModel& bill)
{
    // Either sign is enough: a coupon without points, or points without a coupon.
    return bill.couponId.has_value() || bill.loyaltyPoints > 0;
}

QCoro::Task<> OfflineBillBook::saveBillLocally(BillModel bill)
{
    requireStore();
    // The loyalty service has one save for both cases, so a sale without credit passes 0 as its
    // credit amount.
    if (isRewardBill(bill))
        co_await m_loyalty.saveBill(bill, 0);
    else
        co_await m_storage.saveBillLocally(bill);
}

QCoro::Task<> OfflineBillBook::saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount)
{
    requireStore();
    if (isRewardBill(bill))
        co_await m_loyalty.saveBill(bill, creditAmount);
    else
        co_await m_storage.saveBillWithUdharAtomic(bill, customerId, creditAmount);
}

QCoro::Task<std::optional<BillModel>> OfflineBillBook::billForOrder(QString orderId)
{
    requireStore();
    co_return co_await m_storage.billForOrder(orderId);
}
