#pragma once
#include "features/billing/services/bill_book.h"

class ActiveStoreManager;
class OfflineStorageService;

// The till's bill book: numbers and saves of the device's data layer, under the active store.
// Without an active store the data layer would skip the write quietly; a sale must not look
// saved then, so the book refuses it instead.
class OfflineBillBook final : public BillBook
{
public:
    OfflineBillBook(OfflineStorageService& storage, const ActiveStoreManager& activeStore)
        : m_storage(storage), m_activeStore(activeStore) {}

    static inline const QString noActiveStore = QStringLiteral("No store is open, so the bill was not saved.");

    QCoro::Task<qint64> getNextBillNumber() override;
    QCoro::Task<> saveBillLocally(BillModel bill) override;
    QCoro::Task<> saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount) override;

private:
    void requireStore() const;

    OfflineStorageService& m_storage;
    const ActiveStoreManager& m_activeStore;
};
