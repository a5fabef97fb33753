#pragma once
#include "features/billing/services/bill_book.h"

class ActiveStoreManager;
class LoyaltyService;
class OfflineStorageService;

// The till's bill book: numbers and saves of the device's data layer, under the active store.
// A bill with an offer or redeemed points goes through the loyalty service's reward-bill call
// (the server writes the bill, the offer's use, the points and any credit together). Without an
// active store the data layer would skip the write quietly; a sale must not look saved then,
// so the book refuses it instead.
class OfflineBillBook final : public BillBook
{
public:
    OfflineBillBook(OfflineStorageService& storage, const ActiveStoreManager& activeStore, const LoyaltyService& loyalty)
        : m_storage(storage), m_activeStore(activeStore), m_loyalty(loyalty) {}

    static inline const QString noActiveStore = QStringLiteral("No store is open, so the bill was not saved.");

    QCoro::Task<qint64> getNextBillNumber() override;
    QCoro::Task<> saveBillLocally(BillModel bill) override;
    QCoro::Task<> saveBillWithUdharAtomic(BillModel bill, QString customerId, double creditAmount) override;
    QCoro::Task<std::optional<BillModel>> billForOrder(QString orderId) override;

private:
    void requireStore() const;
    static bool isRewardBill(const BillModel& bill);

    OfflineStorageService& m_storage;
    const ActiveStoreManager& m_activeStore;
    const LoyaltyService& m_loyalty;
};
