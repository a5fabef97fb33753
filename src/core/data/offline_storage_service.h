#pragma once
#include <QCoroTask>
#include "core/async/async_mutex.h"
#include "core/data/db/database.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/sync/sync_status_service.h"
#include "core/utils/report_period.h"
#include "models/permission_action.h"
#include "models/bill_model.h"
#include "models/customer_model.h"
#include "models/expense_model.h"
#include "models/transaction_model.h"

#include <QMetaType>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class KeyValueStore;

// Sums over every bill of a period, however many there are: the period summaries take these,
// never a capped list. Per payment method as the summaries group them; `unknown` only in total.
struct BillTotals
{
    qint64 count = 0;
    double total = 0;
    double cash = 0;
    double upi = 0;
    double credit = 0;
    double discount = 0;
    double totalTax = 0;

    friend bool operator==(const BillTotals&, const BillTotals&) = default;
};

struct ExpenseTotals
{
    qint64 count = 0;
    double total = 0;

    friend bool operator==(const ExpenseTotals&, const ExpenseTotals&) = default;
};

// A payment that settles one credit bill of the loyalty programme, handed to the loyalty service.
struct CreditCollection
{
    QString creditBillId;
    QString collectionId;
    QString customerId;
    std::optional<QString> note;
    QString paymentMode;
    double amount = 0;
};

// The device side of the store's data. It keeps the user's application settings on the device
// (typed, maps as JSON text) and mirrors them one key at a time into the active store's
// "settings/user_settings" document, so they follow the store to another device; during a demo
// they live in memory and the mirror goes to the demo database. It holds the handle to the
// device's key-value store that other parts read their own keys through. It is also the only
// writer of bills, bill numbers, credit customers, their ledger and expenses, and gives their
// reads and streams (offline_storage_bills.cpp, offline_storage_bill_numbers.cpp,
// offline_storage_ledger.cpp); the database client's cache is the only offline copy.
class OfflineStorageService : public QObject
{
    Q_OBJECT
public:
    // Where the service's reads and writes of the settings document are counted.
    struct UsageCounters
    {
        std::function<void()> countRead;
        std::function<void()> countWrite;
        std::function<void()> countDelete;
    };

    // The services the store's writes ask and report to; the composition root sets them.
    struct Collaborators
    {
        // Offline: sale writes do not wait and bill numbers continue locally. None: online.
        QPointer<ConnectivityService> connectivity;
        // Pending-write figures of the streams, and queued writes the store refused later.
        QPointer<SyncStatusService> syncStatus;
        // The mutation guard: completes when the signed-in member may, else fails with the refusal.
        std::function<QCoro::Task<>(const QString& route, PermissionAction action)> requireAction;
        // The loyalty service, for bills with offers or points and for credit-bill collections.
        std::function<QCoro::Task<>(const BillModel& bill, double creditAmount)> loyaltySaveBill;
        std::function<QCoro::Task<>(const CreditCollection& collection)> loyaltyCollectCredit;
    };

    using BillsPage = std::pair<QList<BillModel>, std::optional<DocumentSnapshot>>;
    using ImportProgress = std::function<void(qsizetype done, qsizetype total)>;

    // The active store and the database in use are asked again at every operation.
    OfflineStorageService(KeyValueStore& device, Clock& clock, const AppDatabase& database,
                          const ActiveStoreManager& activeStore, QObject* parent = nullptr);

    void setUsageCounters(UsageCounters counters) { m_counters = std::move(counters); }
    // Also raises the bill counter above this device's offline numbers at each reconnect.
    void setCollaborators(Collaborators collaborators);

    // Opens the device store; once it is open (whoever opened it), later calls do nothing.
    QCoro::Task<> initialize();
    // The device store, or nullptr until it is open; an unopened handle holds no values.
    KeyValueStore* preferences() const;

    // Stores the value locally by its kind (text, integer, boolean, a map as JSON text; other
    // kinds only reach the cloud), or in memory during a demo, then mirrors it to the cloud.
    // Cloud failures never reach the caller.
    QCoro::Task<> saveSetting(const QString& key, const QVariant& value);
    // Merges {key: value} into the settings document, at most 5 seconds; failures are logged.
    QCoro::Task<> saveSettingToCloud(const QString& key, const QVariant& value);

    // The setting in the kind asked for, else `defaultValue`; a stored text of another kind is
    // decoded as JSON. QVariant asks for any kind.
    template <typename T>
    T getSetting(const QString& key, const T& defaultValue) const
    {
        if constexpr (std::is_same_v<T, QVariant>)
            return setting(key, defaultValue, QMetaType());
        else
            return setting(key, QVariant::fromValue(defaultValue), QMetaType::fromType<T>()).template value<T>();
    }
    QVariant setting(const QString& key, const QVariant& defaultValue, QMetaType asked) const;

    // The settings document's field in the kind asked for; nothing when absent or on failure.
    template <typename T>
    QCoro::Task<std::optional<T>> getSettingFromCloud(const QString& key)
    {
        const std::optional<QVariant> value = co_await settingFromCloud(key, QMetaType::fromType<T>());
        co_return value ? std::optional<T>(value->value<T>()) : std::nullopt;
    }
    QCoro::Task<std::optional<QVariant>> settingFromCloud(const QString& key, QMetaType asked);

    // Copies the settings document into the local settings while `shouldApply` (and the store
    // and demo state seen at the start) still hold; returns the document's map either way.
    QCoro::Task<QVariantMap> loadAllSettingsFromCloud(std::function<bool()> shouldApply = {});

    // Removes the signed-in user's settings and per-user state from the device.
    QCoro::Task<> clearUserLocalSettings();
    // Empties the demo's settings.
    QCoro::Task<> clearDemoData();

    // The keys signing out removes, and the prefixes of the families of keys it removes.
    static const QStringList& userLocalKeys();
    static const QStringList& userLocalKeyPrefixes();

    // Bills. The id is the caller's (the checkout id): saving again replaces the same document.
    QCoro::Task<> saveBillLocally(const BillModel& bill) { return saveBill(bill); }
    QCoro::Task<> saveBill(const BillModel& bill);
    // The bill, the customer's balance and the ledger entry as one batch. A second save of the
    // same bill id books nothing more. Fails before writing when the customer is not known.
    QCoro::Task<> saveBillWithUdharAtomic(const BillModel& bill, const QString& customerId, double creditAmount);
    // Imported bills, 500 to a batch and 3 batches at a time; progress after each batch.
    QCoro::Task<> saveBillsBatch(const QList<BillModel>& bills, ImportProgress onProgress = {});

    // Bill numbers never repeat on one device: online from a transaction on the store counter
    // (never below what this device issued offline), offline from the higher of the device
    // mirror and the cached counter. Calls on one device take turns.
    QCoro::Task<qint64> getNextBillNumber();
    QCoro::Task<QList<qint64>> reserveBillNumbers(int count);
    // Raises the store counter to the highest number this device issued offline; run when the
    // device comes back online. Failures are printed only.
    QCoro::Task<> reconcileBillCounter();
    // "local_bill_counter_" and the 30-bit hash of the base path.
    static QString billCounterMirrorKey(const QString& basePath);

    QCoro::Task<QList<BillModel>> getCachedBillsInRange(const QDateTime& start, const QDateTime& end);
    // Every bill of the range, summed; failures reach the caller.
    QCoro::Task<BillTotals> getBillTotalsInRange(const QDateTime& start, const QDateTime& end);
    SnapshotStream<QList<BillModel>> billsInRangeStream(const QDateTime& start, const QDateTime& end);
    SnapshotStream<QList<BillModel>> billsStream(const std::optional<DateRange>& range = std::nullopt);
    SnapshotStream<QMap<QString, bool>> billsSyncStream();
    QCoro::Task<BillsPage> fetchBillsPage(int pageSize = 50, std::optional<DocumentSnapshot> startAfter = std::nullopt);
    QCoro::Task<qint64> getBillsCount();
    QCoro::Task<qint64> getImportedCsvBillsCount();

    // Credit customers, their ledger and expenses.
    QCoro::Task<> saveCustomer(const CustomerModel& customer);
    QCoro::Task<> deleteCustomer(const QString& customerId);
    QCoro::Task<> addCreditAtomic(const QString& customerId, const std::optional<QString>& note, double amount);
    QCoro::Task<> recordPaymentAtomic(const std::optional<QString>& creditBillId,
                                      const std::optional<QString>& collectionId, const QString& customerId,
                                      const std::optional<QString>& note, const QString& paymentMode,
                                      double amount);
    QCoro::Task<> saveExpense(const ExpenseModel& expense);
    QCoro::Task<double> getTodayPaymentTotal();
    QCoro::Task<std::optional<CustomerModel>> getCachedCustomerAsync(const QString& customerId);
    // Every expense of the range, summed; failures reach the caller.
    QCoro::Task<ExpenseTotals> getExpenseTotalsInRange(const QDateTime& start, const QDateTime& end);
    SnapshotStream<QList<CustomerModel>> customersStream();
    SnapshotStream<std::optional<CustomerModel>> customerStream(const QString& customerId);
    SnapshotStream<QMap<QString, bool>> customersSyncStream();
    SnapshotStream<QList<TransactionModel>> customerTransactionsStream(const QString& customerId);
    SnapshotStream<QList<ExpenseModel>> expensesStream(const std::optional<DateRange>& dateRange = std::nullopt);
    SnapshotStream<QMap<QString, bool>> expensesSyncStream();

private:
    QString basePath() const;
    bool demoActive() const;
    Database database() const;
    DocumentReference settingsDocument(const QString& basePath) const;
    void count(const std::function<void()>& counter) const;
    bool isOffline() const;
    void reportSync(const QString& collection, const QuerySnapshot& snapshot) const;
    // The wait of a sale-path write: 8 seconds online, none offline, late refusals reported.
    QCoro::Task<> awaitSaleWrite(QCoro::Task<> write, QStringList paths, const QString& timeoutLine,
                                 std::function<void()> afterRefusal = {});
    // Fails when the customer is known to be missing, or is not known at all while offline, so
    // that no credit batch is queued for the store to refuse later.
    QCoro::Task<> requireKnownCustomer(const DocumentReference& customer);
    // A ledger entry made now; amounts are always positive.
    TransactionModel ledgerEntry(const QString& customerId, TransactionType type, double amount, const QString& note,
                                 const std::optional<QString>& paymentMode) const;
    QCoro::Task<> commitLedgerBatch(const QString& basePath, const QString& customerId, double balanceChange,
                                    const TransactionModel& entry, const QString& timeoutLine);

    QCoro::Task<qint64> mirrorValue(const QString& key);
    QCoro::Task<> raiseMirror(const QString& key, qint64 number);
    QCoro::Task<std::optional<qint64>> lastKnownBillNumber(const QString& basePath, const QString& key);
    QCoro::Task<qint64> allocateOnline(QString basePath, QString key, int quantity);
    QCoro::Task<QList<qint64>> reserveDemoBillNumbers(int count);
    QCoro::Task<> saveImportChunk(QList<BillModel> chunk, std::shared_ptr<qsizetype> done, qsizetype total,
                                  ImportProgress onProgress);

    KeyValueStore& m_device;
    Clock& m_clock;
    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    UsageCounters m_counters;
    QVariantMap m_demoSettings;
    Collaborators m_collaborators;
    StreamSubscription m_connectivityChanges;
    bool m_wasOffline = false;
    AsyncMutex m_numbering;      // bill numbers: one allocation at a time
    AsyncMutex m_creditSales;    // the already-saved check and the batch of one credit sale
    QSet<QString> m_creditSalesBooked;   // bill paths booked in this run, until refused
};
