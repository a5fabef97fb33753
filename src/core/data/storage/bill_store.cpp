/*
 * Writes a store's bills under its base path and reads them back as lists, sums, counts, pages and
 * live streams. The two sale saves refuse reward bills first, then give an order's bill to
 * commitOrderBill and send other bills through the context's awaitSaleWrite. Credit sales also
 * take turns on a shared mutex, so that looking for an earlier save and booking a new one are one
 * step. Imports skip that path and commit plain batches in waves. Reads fetch the base path first
 * and answer with an empty value when there is none. One-time reads convert documents with
 * UnreadableDocument::Fail, the bill streams with Skip.
 */
#include "core/data/storage/bill_store.h"

#include "core/data/db/app_field_value.h"
#include "core/data/safe_snapshots.h"
#include "core/data/snapshot_records.h"
#include "core/data/storage/customer_ledger.h"
#include "core/data/storage/every_page.h"
#include "core/data/storage/order_bill_commit.h"
#include "core/data/storage/storage_context.h"
#include "core/data/storage/storage_queries.h"
#include "core/data/write_wait.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <stdexcept>

namespace {

// Together these make a wave of 500 * 3 = 1500 bills in saveBillsBatch.
constexpr int importBatchSize = 500;
constexpr int importBatchesInFlight = 3;
// Caps getCachedBillsInRange only; the totals and getAllBillsBetween must cover the whole period
// and do not use it.
constexpr int rangeReadLimit = 1000;

// A coupon's use and the points move with their bill in the reward save the billing service
// asks the cloud for; written here, the bill would leave them behind.
void refuseRewardBill(const BillModel& bill)
{
    // Either one is enough: a bill with a coupon and 0 points is refused, and so is one with
    // points and no coupon. Both sale saves call this before they branch on orderId, so an order's
    // bill is held to the same rule.
    if (bill.couponId.has_value() || bill.loyaltyPoints > 0)
        throw std::invalid_argument("Bills with offers or points are saved through the billing service.");
}

// Both ends are included: a bill created exactly at `start` or at `end` matches. The filters are
// added to the query passed in, so a caller may set order and limit before or after.
Query inRange(const Query& bills, const QDateTime& start, const QDateTime& end)
{
    return bills.where(StorageQueries::createdAt, FilterOperator::IsGreaterThanOrEqualTo, StorageQueries::at(start))
        .where(StorageQueries::createdAt, FilterOperator::IsLessThanOrEqualTo, StorageQueries::at(end));
}

// The ledger entry of a credit sale is named after its bill, so a second save of the bill
// finds it and books nothing twice.
QString creditSaleEntryId(const QString& billId)
{
    // Bill "b1" gives "txn_b1". The id must depend on the bill id alone: with a random part, a
    // repeated save could not find the earlier entry.
    return QStringLiteral("txn_") + billId;
}

}

QCoro::Task<> BillStore::saveBill(const BillModel& bill)
{
    refuseRewardBill(bill);
    // No customer and a credit of 0 tell commitOrderBill that this bill books nothing on a
    // customer's account.
    if (bill.orderId) {
        co_await commitOrderBill(m_context, bill, std::nullopt, 0);
        m_context.countWrite();
        co_return;
    }
    const QString path = m_context.storeForWrite(QStringLiteral("the bill was not saved"));
    const DocumentReference document = m_context.database().doc(path + QStringLiteral("/bills/") + bill.id);
    const QStringList touched{document.path()};   // (a braced list inside co_await trips g++ 12)
    // The whole document is set under the caller's id, so a repeated save lands on the same
    // document instead of adding a second one. The write is counted only when this wait ends
    // without an exception.
    co_await m_context.awaitSaleWrite(document.set(bill.toFirestore()), touched,
                                      QStringLiteral("⚠️ saveBill: write timeout, queued for sync"));
    m_context.countWrite();
}

// The order of steps matters: take the turn, look for an earlier save, check the customer, then
// write. After each wait up to the write, `alive` is tested before any member is used, because the
// store may be gone by then.
QCoro::Task<> BillStore::saveBillWithUdharAtomic(const BillModel& bill, const QString& customerId, double creditAmount)
{
    refuseRewardBill(bill);
    // An order's bill leaves here, before the turn is taken and without touching
    // m_creditSalesBooked; those guard only the batch built below.
    if (bill.orderId) {
        co_await commitOrderBill(m_context, bill, customerId, creditAmount);
        m_context.countWrite();
        co_return;
    }
    const QString notSaved = QStringLiteral("the bill was not saved");
    const QString path = m_context.storeForWrite(notSaved);
    const Database db = m_context.database();
    const DocumentReference billDocument = db.doc(path + QStringLiteral("/bills/") + bill.id);
    const DocumentReference entryDocument =
        db.doc(path + QStringLiteral("/transactions/") + creditSaleEntryId(bill.id));
    const DocumentReference customer = db.doc(path + QStringLiteral("/customers/") + customerId);

    // A sale waits on it: the store goes with its context (sign-out, another store) at any of
    // its waits, and the turn it holds is shared with it, so its release outlives the store.
    const QPointer<StorageContext> alive(&m_context);
    const std::shared_ptr<AsyncMutex> creditSales = m_creditSales;
    // Held until the coroutine ends, the write included. When the same bill is saved twice at
    // once, the second call waits here and then finds the path the first one booked. Declared
    // after `creditSales`, it is destroyed first, while the mutex still exists.
    const auto turn = co_await creditSales->lock();
    if (!alive)
        throw StorageContext::noStore(notSaved);
    // Booked in this run (its batch may not have reached the cache yet), or on this device before.
    bool booked = m_creditSalesBooked.contains(billDocument.path());
    if (!booked) {
        try {
            // Asks the cache alone, so the check does not wait for the network and also works
            // offline.
            booked = (co_await entryDocument.get(Source::Cache)).exists();
        } catch (const std::exception&) {
            // not in the cache: not saved on this device
        }
        if (!alive)
            throw StorageContext::noStore(notSaved);
    }
    // A repeat ends as a success without writing, so the customer's balance is not raised a second
    // time.
    if (booked) {
        qDebug().noquote() << "Credit sale already saved: " + bill.id;
        co_return;
    }
    // Must come before the batch is built and the path is marked as booked: a failure here leaves
    // nothing to undo.
    co_await m_ledger.requireKnownCustomer(customer);
    if (!alive)
        throw StorageContext::noStore(notSaved);

    QVariantMap billData = bill.toFirestore();
    billData.insert(QStringLiteral("creditAmount"), creditAmount);
    TransactionModel entry;
    entry.customerId = customerId;
    entry.type = TransactionType::purchase;
    entry.amount = creditAmount;
    entry.billId = bill.id;
    // Read once and used for the entry and for the customer's lastTransactionAt, so that the two
    // agree exactly; updatedAt takes the server's time instead.
    entry.createdAt = m_context.clock().now();
    QVariantMap balance;
    // An increment, not a new total: with a balance of 200, credit sales of 50 and 30 from two
    // tills end at 280 in whichever order they arrive. Writing a total worked out from the cached
    // balance could lose one of them.
    balance.insert(QStringLiteral("balance"), AppFieldValue::increment(db, creditAmount));
    balance.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db));
    balance.insert(QStringLiteral("lastTransactionAt"), QVariant::fromValue(entry.createdAt));

    // One batch, so bill, balance and ledger entry are stored together or not at all. Split up, a
    // failure between them could leave a debt without its bill.
    WriteBatch batch = db.batch();
    batch.set(billDocument, billData);
    batch.update(customer, balance);
    batch.set(entryDocument, entry.toFirestore());
    // Marked before the wait, not after it: a save repeated while the batch is still queued must
    // find the path here, and `forget` must have something to remove if the write fails.
    m_creditSalesBooked.insert(billDocument.path());
    // The store goes with its context: a live context means a live store.
    const auto forget = [this, alive, booked = billDocument.path()] {
        if (alive)
            m_creditSalesBooked.remove(booked);
    };
    const QStringList touched{billDocument.path(), customer.path(), entryDocument.path()};
    try {
        // `forget` goes along with the wait and is also called in the catch below. Running it
        // twice does no harm, since removing a path that is not in the set does nothing.
        co_await m_context.awaitSaleWrite(commitBatch(batch), touched, QStringLiteral("udhar batch timeout, queued"),
                                          forget);
    } catch (...) {
        // Without this, a retry after the failure would be taken for a sale already saved and
        // would never be written.
        forget();
        throw;
    }
    // Its batch stays with the database client; a sale saved again finds its ledger entry.
    if (!alive)
        throw StorageContext::noStore(notSaved);
}

// The parameters are taken by value because the coroutine keeps them across its wait. `done` is
// shared by all batches of one import, so each adds to the same running count.
QCoro::Task<> BillStore::saveImportChunk(QList<BillModel> chunk, std::shared_ptr<qsizetype> done, qsizetype total,
                                         ImportProgress onProgress)
{
    const Database db = m_context.database();
    const QString bills = m_context.basePath() + QStringLiteral("/bills/");
    WriteBatch batch = db.batch();
    for (const BillModel& bill : chunk) {
        QVariantMap data = bill.toFirestore();
        // The mark that getImportedCsvBillsCount filters on; the two strings must stay the same.
        data.insert(QStringLiteral("importSource"), QStringLiteral("csv"));
        batch.set(db.doc(bills + bill.id), data);
    }
    // The chunk is stored as a whole or not at all. When the commit fails, the exception leaves
    // from here, so neither `done` nor the write count moves and no progress is reported.
    co_await batch.commit();
    *done += chunk.size();
    for (qsizetype i = 0; i < chunk.size(); ++i)
        m_context.countWrite();
    // Batches of a wave may end in any order, yet the count only rises: for 1200 bills whose last
    // batch ends first, it reports 200, 700, 1200.
    if (onProgress)
        onProgress(*done, total);
}

QCoro::Task<> BillStore::saveBillsBatch(const QList<BillModel>& bills, ImportProgress onProgress)
{
    // Tested before the store is asked for, so an empty import succeeds even without a store, and
    // reports no progress.
    if (bills.isEmpty())
        co_return;
    // Called for its check alone; saveImportChunk reads the base path itself.
    m_context.storeForWrite(QStringLiteral("the bills were not saved"));
    const QList<BillModel> all = bills;   // the caller's list may go before the last wave
    auto done = std::make_shared<qsizetype>(0);
    // With 3200 bills the waves start at 0, 1500 and 3000, and the last one holds a single batch
    // of 200.
    const qsizetype waveSize = qsizetype(importBatchSize) * importBatchesInFlight;
    for (qsizetype waveStart = 0; waveStart < all.size(); waveStart += waveSize) {
        std::vector<QCoro::Task<>> wave;
        // QCoro tasks start when they are called, so the batches of a wave run side by side, and
        // the loop below only collects their ends. `mid` shortens the last chunk to what is left.
        for (qsizetype start = waveStart; start < std::min(all.size(), waveStart + waveSize); start += importBatchSize)
            wave.push_back(saveImportChunk(all.mid(start, importBatchSize), done, all.size(), onProgress));
        // Every batch of the wave ends before the next wave, even when one of them failed.
        std::exception_ptr failure;
        for (QCoro::Task<>& chunk : wave) {
            try {
                co_await chunk;
            } catch (...) {
                // Keeps the first failure in list order; later ones of the same wave are dropped.
                if (!failure)
                    failure = std::current_exception();
            }
        }
        // Stops the import before the next wave. Batches already committed stay, and importing the
        // same bills again replaces them by id.
        if (failure)
            std::rethrow_exception(failure);
    }
}

// An empty result can mean no store, no bills in the range or a failed read, because errors are
// printed here and do not reach the caller.
QCoro::Task<QList<BillModel>> BillStore::getCachedBillsInRange(const QDateTime& start, const QDateTime& end)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return QList<BillModel>();
    try {
        const Query query = inRange(m_context.database().collection(path + QStringLiteral("/bills")), start, end)
                                .orderBy(StorageQueries::createdAt, true)
                                .limit(rangeReadLimit);
        const QuerySnapshot snapshot = co_await query.get();
        for (qsizetype i = 0; i < snapshot.size(); ++i)
            m_context.countRead();
        co_return recordsOf<BillModel>(
            snapshot,
            [this](const DocumentSnapshot& d) {
                return BillModel::fromFirestore(d.id(), *d.data(), m_context.clock());
            },
            UnreadableDocument::Fail);
    } catch (const std::exception& error) {
        qDebug().noquote() << "Error getting bills in range: " + errorText(std::current_exception());
    }
    co_return QList<BillModel>();
}

QCoro::Task<std::optional<BillModel>> BillStore::billForOrder(const QString& orderId)
{
    const QString path = m_context.basePath();
    if (path.isEmpty() || orderId.isEmpty())
        co_return std::nullopt;
    const Query query = m_context.database()
                            .collection(path + QStringLiteral("/bills"))
                            .where(QStringLiteral("orderId"), FilterOperator::IsEqualTo, orderId)
                            .limit(1);
    // The cache first: a bill still on its way is there before the store of record has it.
    // Offline the store of record cannot be asked, and what the cache says stands.
    std::optional<QuerySnapshot> found;
    std::exception_ptr failure;
    bool answered = false;
    // An empty answer from the cache does not end the search, as another device may have billed
    // the order; only a found bill does.
    for (const Source source : {Source::Cache, Source::Default}) {
        try {
            QuerySnapshot snapshot = co_await query.get(source);
            // Set for an empty answer too. An empty cache followed by a failed second read
            // therefore gives "no bill", not an error.
            answered = true;
            if (snapshot.size() > 0) {
                found = std::move(snapshot);
                break;
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!found) {
        // Reached only when both reads threw, so `failure` is set and holds the second one's
        // error.
        if (!answered)
            std::rethrow_exception(failure);
        co_return std::nullopt;
    }
    m_context.countRead();
    const QList<BillModel> bills = recordsOf<BillModel>(
        *found,
        [this](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), m_context.clock()); },
        UnreadableDocument::Fail);
    // `first()` needs a non-empty list. The snapshot has a document, and Fail keeps an unreadable
    // one from being dropped silently as Skip would.
    co_return std::optional<BillModel>(bills.first());
}

QCoro::Task<QList<BillModel>> BillStore::getAllBillsBetween(Timestamp start, Timestamp end, bool endIncluded)
{
    QList<BillModel> bills;
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return bills;
    const Query collection = m_context.database().collection(path + QStringLiteral("/bills"));
    const QList<DocumentSnapshot> documents =
        co_await readEveryCreatedBetween(collection, start, end, endIncluded, StorageQueries::rangePageSize);
    for (qsizetype i = 0; i < documents.size(); ++i)
        m_context.countRead();
    bills = recordsOf<BillModel>(
        documents,
        [this](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), m_context.clock()); },
        UnreadableDocument::Fail);
    co_return QList<BillModel>(bills);
}

QCoro::Task<BillTotals> BillStore::getBillTotalsInRange(const QDateTime& start, const QDateTime& end)
{
    const QString path = m_context.basePath();
    BillTotals totals;
    if (path.isEmpty())
        co_return totals;
    // No order and no limit: a capped query would make the sums too low in a busy period.
    const QuerySnapshot snapshot =
        co_await inRange(m_context.database().collection(path + QStringLiteral("/bills")), start, end).get();
    for (qsizetype i = 0; i < snapshot.size(); ++i)
        m_context.countRead();
    const QList<BillModel> bills = recordsOf<BillModel>(
        snapshot,
        [this](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), m_context.clock()); },
        UnreadableDocument::Fail);
    for (const BillModel& bill : bills) {
        ++totals.count;
        totals.total += bill.total;
        totals.discount += bill.discount;
        totals.totalTax += bill.totalTax;
        // Count, total, discount and tax were added above for every method. Bills of 100 cash, 50
        // upi and 30 unknown give a total of 180 while the three method sums add up to 150.
        switch (bill.paymentMethod) {
        case PaymentMethod::cash:
            totals.cash += bill.total;
            break;
        case PaymentMethod::upi:
            totals.upi += bill.total;
            break;
        case PaymentMethod::udhar:
            totals.credit += bill.total;
            break;
        case PaymentMethod::unknown:
            break;
        }
    }
    co_return totals;
}

SnapshotStream<QList<BillModel>> BillStore::billsInRangeStream(const QDateTime& start, const QDateTime& end)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QList<BillModel>());
    const Query query = inRange(m_context.database().collection(path + QStringLiteral("/bills")), start, end)
                            .orderBy(StorageQueries::createdAt, true)
                            .limit(StorageQueries::streamLimit);
    // The mapping holds the clock's address and not `this`, so it does not need the BillStore to
    // be there when a snapshot arrives, but it does need the clock.
    Clock* clock = &m_context.clock();
    return mapStream<QList<BillModel>>(
        safeSnapshots(m_context.appDatabase(), query), [clock](const QuerySnapshot& snapshot) {
            // Skip leaves out a bill that cannot be read, so one bad document does not cost the
            // listener the whole list.
            return recordsOf<BillModel>(
                snapshot,
                [clock](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), *clock); },
                UnreadableDocument::Skip);
        });
}

SnapshotStream<QList<BillModel>> BillStore::billsStream(const std::optional<DateRange>& range)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QList<BillModel>());
    Query query =
        m_context.database()
            .collection(path + QStringLiteral("/bills"))
            .orderBy(StorageQueries::createdAt, true)
            .limit(StorageQueries::streamLimit);
    // The end is moved on by a day so that bills made during the last day are inside: an end of 5
    // May 00:00 reaches to 6 May 00:00. The limit set above applies to the filtered bills, not
    // before the filter.
    if (range)
        query = inRange(query, range->start, range->end.addSecs(StorageQueries::secondsPerDay));
    Clock* clock = &m_context.clock();
    return mapStream<QList<BillModel>>(
        safeSnapshots(m_context.appDatabase(), query),
        [clock, self = QPointer<StorageContext>(&m_context)](const QuerySnapshot& snapshot) {
            const QList<BillModel> bills = recordsOf<BillModel>(
                snapshot,
                [clock](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), *clock); },
                UnreadableDocument::Skip);
            // The context may go while the stream is still listened to; the bills are delivered
            // all the same and only the sync report is left out.
            if (self)
                self->reportSync(QStringLiteral("bills"), snapshot);
            return bills;
        });
}

SnapshotStream<QMap<QString, bool>> BillStore::billsSyncStream()
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QMap<QString, bool>());
    // The same query as billsStream without a range, so both cover the same bills. A change of
    // order or limit in one belongs in the other too.
    const Query query =
        m_context.database()
            .collection(path + QStringLiteral("/bills"))
            .orderBy(StorageQueries::createdAt, true)
            .limit(StorageQueries::streamLimit);
    return mapStream<QMap<QString, bool>>(safeSnapshots(m_context.appDatabase(), query), &pendingWritesOf);
}

QCoro::Task<BillStore::BillsPage> BillStore::fetchBillsPage(int pageSize, std::optional<DocumentSnapshot> startAfter)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return BillsPage();
    Query query =
        m_context.database().collection(path + QStringLiteral("/bills")).orderBy(StorageQueries::createdAt, true).limit(pageSize);
    if (startAfter)
        query = query.startAfterDocument(*startAfter);
    const QuerySnapshot snapshot = co_await query.get();
    for (qsizetype i = 0; i < snapshot.size(); ++i)
        m_context.countRead();
    BillsPage page;
    page.first = recordsOf<BillModel>(
        snapshot,
        [this](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), m_context.clock()); },
        UnreadableDocument::Fail);
    // The last document is the cursor for the next call's `startAfter`. With 120 bills and pages
    // of 50, the calls give 50, 50 and 20 bills; a fourth gives an empty page without a cursor,
    // which marks the end.
    if (!snapshot.isEmpty())
        page.second = snapshot.docs().last();
    co_return page;
}

// An aggregate query gives the number, so no bill is converted and countRead is not called.
QCoro::Task<qint64> BillStore::getBillsCount()
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return 0;
    const AggregateQuerySnapshot result =
        co_await m_context.database().collection(path + QStringLiteral("/bills")).count().get();
    co_return result.count;
}

QCoro::Task<qint64> BillStore::getImportedCsvBillsCount()
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return 0;
    const AggregateQuerySnapshot result =
        co_await m_context.database()
            .collection(path + QStringLiteral("/bills"))
            .where(QStringLiteral("importSource"), FilterOperator::IsEqualTo, QStringLiteral("csv"))
            .count()
            .get();
    co_return result.count;
}
