#pragma once
#include "core/data/storage/bill_numbers.h"
#include "core/data/storage/bill_store.h"
#include "core/data/storage/customer_ledger.h"
#include "core/data/storage/storage_queries.h"
#include "core/data/storage/expense_book.h"
#include "core/data/storage/settings_mirror.h"
#include "core/data/storage/storage_context.h"

#include <QCoroTask>
#include <QObject>
#include <type_traits>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class KeyValueStore;

// The device side of the store's data, one part per responsibility: the settings mirror, the
// bill store, the bill numbers, the customer ledger and the expense book, over one context
// (storage/). It holds the handle to the device's key-value store that other parts read their
// own keys through, and keeps no documents of its own: the database client's cache is the only
// offline copy. Writes with no store open fail saying so; reads give their empty result. The
// product's operations stay on the service, each a forward to the part that does it.
class OfflineStorageService : public QObject
{
    Q_OBJECT
public:
    using UsageCounters = StorageContext::UsageCounters;
    using Collaborators = StorageContext::Collaborators;
    using BillsPage = BillStore::BillsPage;
    using ImportProgress = BillStore::ImportProgress;

    // The active store and the database in use are asked again at every operation.
    OfflineStorageService(KeyValueStore& device, Clock& clock, const AppDatabase& database,
                          const ActiveStoreManager& activeStore, QObject* parent = nullptr);

    void setUsageCounters(UsageCounters counters) { m_context.setUsageCounters(std::move(counters)); }
    // Also raises the bill counter above this device's offline numbers at each reconnect.
    void setCollaborators(Collaborators collaborators);

    // Opens the device store; once it is open (whoever opened it), later calls do nothing.
    QCoro::Task<> initialize() { return m_context.openDevice(); }
    // The device store, or nullptr until it is open; an unopened handle holds no values.
    KeyValueStore* preferences() const;

    SettingsMirror& settings() { return m_settings; }
    BillStore& bills() { return m_bills; }
    BillNumbers& billNumbers() { return m_billNumbers; }
    CustomerLedger& ledger() { return m_ledger; }
    ExpenseBook& expenses() { return m_expenses; }

    QCoro::Task<> saveSetting(const QString& key, const QVariant& value) { return m_settings.saveSetting(key, value); }
    QCoro::Task<> saveSettingToCloud(const QString& key, const QVariant& value)
    {
        return m_settings.saveSettingToCloud(key, value);
    }
    // The setting in the kind asked for, else `defaultValue`; QVariant asks for any kind.
    template <typename T>
    T getSetting(const QString& key, const T& defaultValue) const
    {
        if constexpr (std::is_same_v<T, QVariant>)
            return setting(key, defaultValue, QMetaType());
        else
            return setting(key, QVariant::fromValue(defaultValue), QMetaType::fromType<T>()).template value<T>();
    }
    QVariant setting(const QString& key, const QVariant& defaultValue, QMetaType asked) const
    {
        return m_settings.setting(key, defaultValue, asked);
    }
    // The settings document's field in the kind asked for; nothing when absent or on failure.
    template <typename T>
    QCoro::Task<std::optional<T>> getSettingFromCloud(const QString& key)
    {
        const std::optional<QVariant> value = co_await settingFromCloud(key, QMetaType::fromType<T>());
        co_return value ? std::optional<T>(value->value<T>()) : std::nullopt;
    }
    QCoro::Task<std::optional<QVariant>> settingFromCloud(const QString& key, QMetaType asked)
    {
        return m_settings.settingFromCloud(key, asked);
    }
    QCoro::Task<QVariantMap> loadAllSettingsFromCloud(std::function<bool()> shouldApply = {})
    {
        return m_settings.loadAllSettingsFromCloud(std::move(shouldApply));
    }
    // Announces userSettingsCleared once the keys are gone, so holders of them load afresh.
    QCoro::Task<> clearUserLocalSettings();
    QCoro::Task<> clearDemoData() { return m_settings.clearDemoData(); }
    static const QStringList& userLocalKeys() { return SettingsMirror::userLocalKeys(); }
    static const QStringList& userLocalKeyPrefixes() { return SettingsMirror::userLocalKeyPrefixes(); }

    QCoro::Task<> saveBillLocally(const BillModel& bill) { return m_bills.saveBill(bill); }
    QCoro::Task<> saveBill(const BillModel& bill) { return m_bills.saveBill(bill); }
    QCoro::Task<> saveBillWithUdharAtomic(const BillModel& bill, const QString& customerId, double creditAmount)
    {
        return m_bills.saveBillWithUdharAtomic(bill, customerId, creditAmount);
    }
    QCoro::Task<> saveBillsBatch(const QList<BillModel>& bills, ImportProgress onProgress = {})
    {
        return m_bills.saveBillsBatch(bills, std::move(onProgress));
    }
    QCoro::Task<QList<BillModel>> getCachedBillsInRange(const QDateTime& start, const QDateTime& end)
    {
        return m_bills.getCachedBillsInRange(start, end);
    }
    QCoro::Task<std::optional<BillModel>> billForOrder(const QString& orderId) { return m_bills.billForOrder(orderId); }
    QCoro::Task<BillTotals> getBillTotalsInRange(const QDateTime& start, const QDateTime& end)
    {
        return m_bills.getBillTotalsInRange(start, end);
    }
    SnapshotStream<QList<BillModel>> billsInRangeStream(const QDateTime& start, const QDateTime& end)
    {
        return m_bills.billsInRangeStream(start, end);
    }
    SnapshotStream<QList<BillModel>> billsStream(const std::optional<DateRange>& range = std::nullopt)
    {
        return m_bills.billsStream(range);
    }
    SnapshotStream<QMap<QString, bool>> billsSyncStream() { return m_bills.billsSyncStream(); }
    QCoro::Task<BillsPage> fetchBillsPage(int pageSize = 50, std::optional<DocumentSnapshot> startAfter = std::nullopt)
    {
        return m_bills.fetchBillsPage(pageSize, std::move(startAfter));
    }
    QCoro::Task<qint64> getBillsCount() { return m_bills.getBillsCount(); }
    QCoro::Task<qint64> getImportedCsvBillsCount() { return m_bills.getImportedCsvBillsCount(); }

    QCoro::Task<qint64> getNextBillNumber() { return m_billNumbers.getNextBillNumber(); }
    QCoro::Task<QList<qint64>> reserveBillNumbers(int count) { return m_billNumbers.reserveBillNumbers(count); }
    QCoro::Task<> reconcileBillCounter() { return m_billNumbers.reconcileBillCounter(); }
    static QString billCounterMirrorKey(const QString& basePath) { return BillNumbers::billCounterMirrorKey(basePath); }

    QCoro::Task<> addCustomer(const CustomerModel& customer) { return m_ledger.addCustomer(customer); }
    QCoro::Task<> updateCustomerDetails(const CustomerModel& customer, double openedBalance)
    {
        return m_ledger.updateCustomerDetails(customer, openedBalance);
    }
    QCoro::Task<> deleteCustomer(const QString& customerId) { return m_ledger.deleteCustomer(customerId); }
    QCoro::Task<> finishCustomerDeletions() { return m_ledger.finishDeletions(); }
    QCoro::Task<> addCreditAtomic(const QString& customerId, const std::optional<QString>& note, double amount)
    {
        return m_ledger.addCreditAtomic(customerId, note, amount);
    }
    QCoro::Task<> recordPaymentAtomic(const std::optional<QString>& creditBillId,
                                      const std::optional<QString>& collectionId, const QString& customerId,
                                      const std::optional<QString>& note, const QString& paymentMode, double amount)
    {
        return m_ledger.recordPaymentAtomic(creditBillId, collectionId, customerId, note, paymentMode, amount);
    }
    QCoro::Task<double> getTodayPaymentTotal() { return m_ledger.getTodayPaymentTotal(); }
    QCoro::Task<std::optional<CustomerModel>> getCachedCustomerAsync(const QString& customerId)
    {
        return m_ledger.getCachedCustomerAsync(customerId);
    }
    QCoro::Task<QStringList> customerIdsWithPhone(const QString& phone) { return m_ledger.customerIdsWithPhone(phone); }
    SnapshotStream<QList<CustomerModel>> customersStream() { return m_ledger.customersStream(); }
    SnapshotStream<std::optional<CustomerModel>> customerStream(const QString& customerId)
    {
        return m_ledger.customerStream(customerId);
    }
    SnapshotStream<QMap<QString, bool>> customersSyncStream() { return m_ledger.customersSyncStream(); }
    SnapshotStream<QList<TransactionModel>> customerTransactionsStream(const QString& customerId,
                                                                       int limit = StorageQueries::streamLimit)
    {
        return m_ledger.customerTransactionsStream(customerId, limit);
    }
    QCoro::Task<qint64> customerTransactionCount(const QString& customerId)
    {
        return m_ledger.customerTransactionCount(customerId);
    }

    QCoro::Task<> saveExpense(const ExpenseModel& expense) { return m_expenses.saveExpense(expense); }
    QCoro::Task<ExpenseTotals> getExpenseTotalsInRange(const QDateTime& start, const QDateTime& end)
    {
        return m_expenses.getExpenseTotalsInRange(start, end);
    }
    SnapshotStream<QList<ExpenseModel>> expensesStream(const std::optional<DateRange>& dateRange = std::nullopt)
    {
        return m_expenses.expensesStream(dateRange);
    }
    SnapshotStream<QMap<QString, bool>> expensesSyncStream() { return m_expenses.expensesSyncStream(); }

signals:
    // The user's own settings were removed from the device (sign-out, account deletion).
    void userSettingsCleared();

private:
    // Declared first, so it goes last, after every part that stands on it.
    StorageContext m_context;
    SettingsMirror m_settings;
    BillNumbers m_billNumbers;
    CustomerLedger m_ledger;
    ExpenseBook m_expenses;
    BillStore m_bills;
    StreamSubscription m_connectivityChanges;
    bool m_wasOffline = false;
};
