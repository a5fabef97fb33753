#include "features/billing/services/offline_bill_book.h"

#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"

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

QCoro::Task<> OfflineBillBook::saveBillLocally(BillModel bill)
{
    requireStore();
    co_await m_storage.saveBillLocally(bill);
}

QCoro::Task<> OfflineBillBook::saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount)
{
    requireStore();
    co_await m_storage.saveBillWithUdharAtomic(bill, customerId, creditAmount);
}
