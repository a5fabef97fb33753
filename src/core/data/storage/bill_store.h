#pragma once
#include "core/async/async_mutex.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/snapshots.h"
#include "core/utils/report_period.h"
#include "domain/records/bill_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CustomerLedger;
class StorageContext;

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

// The store's bills: the only writer of bill documents, and their reads, streams, pages and
// counts. The id is the caller's (the checkout id): saving again replaces the same document.
class BillStore
{
public:
    using BillsPage = std::pair<QList<BillModel>, std::optional<DocumentSnapshot>>;
    using ImportProgress = std::function<void(qsizetype done, qsizetype total)>;

    // A credit sale books its customer's balance and ledger entry through `ledger`.
    BillStore(StorageContext& context, CustomerLedger& ledger) : m_context(context), m_ledger(ledger) {}

    // An order's bill (one with "orderId") goes with the order's completion as one commit
    // (commitOrderBill), and a second one for the order is refused with OrderAlreadyBilled.
    QCoro::Task<> saveBill(const BillModel& bill);
    // The bill, the customer's balance and the ledger entry as one batch. A second save of the
    // same bill id books nothing more. Fails before writing when the customer is not known. An
    // order's bill goes as saveBill says.
    QCoro::Task<> saveBillWithUdharAtomic(const BillModel& bill, const QString& customerId, double creditAmount);
    // Imported bills, 500 to a batch and 3 batches at a time; progress after each batch.
    QCoro::Task<> saveBillsBatch(const QList<BillModel>& bills, ImportProgress onProgress = {});

    QCoro::Task<QList<BillModel>> getCachedBillsInRange(const QDateTime& start, const QDateTime& end);
    // The bill of an order ("orderId"), written on this device (the cache, sent or not) or
    // found in the store of record; none when the order has none. Failures of both reads
    // reach the caller. No store: none.
    QCoro::Task<std::optional<BillModel>> billForOrder(const QString& orderId);
    // Every bill from `start` to `end` (included when `endIncluded`), newest first, read page by
    // page however many there are; failures reach the caller. No store: none.
    QCoro::Task<QList<BillModel>> getAllBillsBetween(Timestamp start, Timestamp end, bool endIncluded);
    // Every bill of the range, summed; failures reach the caller.
    QCoro::Task<BillTotals> getBillTotalsInRange(const QDateTime& start, const QDateTime& end);
    SnapshotStream<QList<BillModel>> billsInRangeStream(const QDateTime& start, const QDateTime& end);
    SnapshotStream<QList<BillModel>> billsStream(const std::optional<DateRange>& range = std::nullopt);
    SnapshotStream<QMap<QString, bool>> billsSyncStream();
    QCoro::Task<BillsPage> fetchBillsPage(int pageSize = 50, std::optional<DocumentSnapshot> startAfter = std::nullopt);
    QCoro::Task<qint64> getBillsCount();
    QCoro::Task<qint64> getImportedCsvBillsCount();

private:
    QCoro::Task<> saveImportChunk(QList<BillModel> chunk, std::shared_ptr<qsizetype> done, qsizetype total,
                                  ImportProgress onProgress);

    StorageContext& m_context;
    CustomerLedger& m_ledger;
    // The already-saved check and the batch of one credit sale; shared with the sales under way,
    // which may end after the store.
    std::shared_ptr<AsyncMutex> m_creditSales = std::make_shared<AsyncMutex>();
    QSet<QString> m_creditSalesBooked;   // bill paths booked in this run, until refused
};
