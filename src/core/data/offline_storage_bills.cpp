// Bill writes, reads, streams, pages and counts.
#include "core/data/offline_storage_service.h"

#include "core/data/db/app_field_value.h"
#include "core/data/safe_snapshots.h"
#include "core/data/snapshot_records.h"
#include "core/providers/stream_values.h"
#include "core/data/write_wait.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>

namespace {

constexpr int importBatchSize = 500;
constexpr int importBatchesInFlight = 3;
constexpr int streamLimit = 100;
constexpr int rangeReadLimit = 1000;
constexpr qint64 secondsPerDay = 86400;
const QString createdAt = QStringLiteral("createdAt");

bool goesToLoyalty(const BillModel& bill)
{
    return bill.couponId.has_value() || bill.loyaltyPoints > 0;
}

QVariant at(const QDateTime& moment)
{
    return QVariant::fromValue(Timestamp::fromDateTime(moment));
}

Query inRange(const Query& bills, const QDateTime& start, const QDateTime& end)
{
    return bills.where(createdAt, FilterOperator::IsGreaterThanOrEqualTo, at(start))
        .where(createdAt, FilterOperator::IsLessThanOrEqualTo, at(end));
}

// The ledger entry of a credit sale is named after its bill, so a second save of the bill
// finds it and books nothing twice.
QString creditSaleEntryId(const QString& billId)
{
    return QStringLiteral("txn_") + billId;
}

}

QCoro::Task<> OfflineStorageService::saveBill(const BillModel& bill)
{
    if (goesToLoyalty(bill)) {
        if (!m_collaborators.loyaltySaveBill)
            throw std::runtime_error("Bills with offers or points need the loyalty service.");
        co_await m_collaborators.loyaltySaveBill(bill, 0);
        co_return;
    }
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    const DocumentReference document = database().doc(path + QStringLiteral("/bills/") + bill.id);
    const QStringList touched{document.path()};   // (a braced list inside co_await trips g++ 12)
    co_await awaitSaleWrite(document.set(bill.toFirestore()), touched,
                            QStringLiteral("⚠️ saveBill: write timeout, queued for sync"));
    count(m_counters.countWrite);
}

QCoro::Task<> OfflineStorageService::saveBillWithUdharAtomic(const BillModel& bill, const QString& customerId,
                                                             double creditAmount)
{
    if (goesToLoyalty(bill)) {
        if (!m_collaborators.loyaltySaveBill)
            throw std::runtime_error("Bills with offers or points need the loyalty service.");
        co_await m_collaborators.loyaltySaveBill(bill, creditAmount);
        co_return;
    }
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    const Database db = database();
    const DocumentReference billDocument = db.doc(path + QStringLiteral("/bills/") + bill.id);
    const DocumentReference entryDocument = db.doc(path + QStringLiteral("/transactions/") + creditSaleEntryId(bill.id));
    const DocumentReference customer = db.doc(path + QStringLiteral("/customers/") + customerId);

    const auto turn = co_await m_creditSales.lock();
    // Booked in this run (its batch may not have reached the cache yet), or on this device before.
    bool booked = m_creditSalesBooked.contains(billDocument.path());
    if (!booked) {
        try {
            booked = (co_await entryDocument.get(Source::Cache)).exists();
        } catch (const std::exception&) {
            // not in the cache: not saved on this device
        }
    }
    if (booked) {
        qDebug().noquote() << "Credit sale already saved: " + bill.id;
        co_return;
    }
    co_await requireKnownCustomer(customer);

    QVariantMap billData = bill.toFirestore();
    billData.insert(QStringLiteral("creditAmount"), creditAmount);
    QVariantMap balance;
    balance.insert(QStringLiteral("balance"), AppFieldValue::increment(db, creditAmount));
    balance.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db));
    TransactionModel entry;
    entry.customerId = customerId;
    entry.type = TransactionType::purchase;
    entry.amount = creditAmount;
    entry.billId = bill.id;
    entry.createdAt = m_clock.now();

    WriteBatch batch = db.batch();
    batch.set(billDocument, billData);
    batch.update(customer, balance);
    batch.set(entryDocument, entry.toFirestore());
    m_creditSalesBooked.insert(billDocument.path());
    const auto forget = [self = QPointer<OfflineStorageService>(this), booked = billDocument.path()] {
        if (self)
            self->m_creditSalesBooked.remove(booked);
    };
    const QStringList touched{billDocument.path(), customer.path(), entryDocument.path()};
    try {
        co_await awaitSaleWrite(commitBatch(batch), touched, QStringLiteral("udhar batch timeout, queued"), forget);
    } catch (...) {
        forget();
        throw;
    }
}

QCoro::Task<> OfflineStorageService::saveImportChunk(QList<BillModel> chunk, std::shared_ptr<qsizetype> done,
                                                     qsizetype total, ImportProgress onProgress)
{
    const Database db = database();
    const QString bills = basePath() + QStringLiteral("/bills/");
    WriteBatch batch = db.batch();
    for (const BillModel& bill : chunk) {
        QVariantMap data = bill.toFirestore();
        data.insert(QStringLiteral("importSource"), QStringLiteral("csv"));
        batch.set(db.doc(bills + bill.id), data);
    }
    co_await batch.commit();
    *done += chunk.size();
    for (qsizetype i = 0; i < chunk.size(); ++i)
        count(m_counters.countWrite);
    if (onProgress)
        onProgress(*done, total);
}

QCoro::Task<> OfflineStorageService::saveBillsBatch(const QList<BillModel>& bills, ImportProgress onProgress)
{
    if (basePath().isEmpty() || bills.isEmpty())
        co_return;
    const QList<BillModel> all = bills;   // the caller's list may go before the last wave
    auto done = std::make_shared<qsizetype>(0);
    const qsizetype waveSize = qsizetype(importBatchSize) * importBatchesInFlight;
    for (qsizetype waveStart = 0; waveStart < all.size(); waveStart += waveSize) {
        std::vector<QCoro::Task<>> wave;
        for (qsizetype start = waveStart; start < std::min(all.size(), waveStart + waveSize); start += importBatchSize)
            wave.push_back(saveImportChunk(all.mid(start, importBatchSize), done, all.size(), onProgress));
        // Every batch of the wave ends before the next wave, even when one of them failed.
        std::exception_ptr failure;
        for (QCoro::Task<>& chunk : wave) {
            try {
                co_await chunk;
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    }
}

QCoro::Task<QList<BillModel>> OfflineStorageService::getCachedBillsInRange(const QDateTime& start, const QDateTime& end)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return QList<BillModel>();
    try {
        const Query query = inRange(database().collection(path + QStringLiteral("/bills")), start, end)
                                .orderBy(createdAt, true)
                                .limit(rangeReadLimit);
        const QuerySnapshot snapshot = co_await query.get();
        for (qsizetype i = 0; i < snapshot.size(); ++i)
            count(m_counters.countRead);
        co_return recordsOf<BillModel>(
            snapshot, [this](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), m_clock); },
            UnreadableDocument::Fail);
    } catch (const std::exception& error) {
        qDebug().noquote() << "Error getting bills in range: " + errorText(std::current_exception());
    }
    co_return QList<BillModel>();
}

QCoro::Task<BillTotals> OfflineStorageService::getBillTotalsInRange(const QDateTime& start, const QDateTime& end)
{
    const QString path = basePath();
    BillTotals totals;
    if (path.isEmpty())
        co_return totals;
    const QuerySnapshot snapshot =
        co_await inRange(database().collection(path + QStringLiteral("/bills")), start, end).get();
    for (qsizetype i = 0; i < snapshot.size(); ++i)
        count(m_counters.countRead);
    const QList<BillModel> bills = recordsOf<BillModel>(
        snapshot, [this](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), m_clock); },
        UnreadableDocument::Fail);
    for (const BillModel& bill : bills) {
        ++totals.count;
        totals.total += bill.total;
        totals.discount += bill.discount;
        totals.totalTax += bill.totalTax;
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

SnapshotStream<QList<BillModel>> OfflineStorageService::billsInRangeStream(const QDateTime& start, const QDateTime& end)
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QList<BillModel>());
    const Query query = inRange(database().collection(path + QStringLiteral("/bills")), start, end)
                            .orderBy(createdAt, true)
                            .limit(streamLimit);
    Clock* clock = &m_clock;
    return mapStream<QList<BillModel>>(safeSnapshots(m_database, query), [clock](const QuerySnapshot& snapshot) {
        return recordsOf<BillModel>(
            snapshot, [clock](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), *clock); },
            UnreadableDocument::Skip);
    });
}

SnapshotStream<QList<BillModel>> OfflineStorageService::billsStream(const std::optional<DateRange>& range)
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QList<BillModel>());
    Query query = database().collection(path + QStringLiteral("/bills")).orderBy(createdAt, true).limit(streamLimit);
    if (range)
        query = inRange(query, range->start, range->end.addSecs(secondsPerDay));
    Clock* clock = &m_clock;
    return mapStream<QList<BillModel>>(
        safeSnapshots(m_database, query), [clock, self = QPointer<OfflineStorageService>(this)](const QuerySnapshot& snapshot) {
            const QList<BillModel> bills = recordsOf<BillModel>(
                snapshot,
                [clock](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), *clock); },
                UnreadableDocument::Skip);
            if (self)
                self->reportSync(QStringLiteral("bills"), snapshot);
            return bills;
        });
}

SnapshotStream<QMap<QString, bool>> OfflineStorageService::billsSyncStream()
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QMap<QString, bool>());
    const Query query = database().collection(path + QStringLiteral("/bills")).orderBy(createdAt, true).limit(streamLimit);
    return mapStream<QMap<QString, bool>>(safeSnapshots(m_database, query), &pendingWritesOf);
}

QCoro::Task<OfflineStorageService::BillsPage> OfflineStorageService::fetchBillsPage(
    int pageSize, std::optional<DocumentSnapshot> startAfter)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return BillsPage();
    Query query = database().collection(path + QStringLiteral("/bills")).orderBy(createdAt, true).limit(pageSize);
    if (startAfter)
        query = query.startAfterDocument(*startAfter);
    const QuerySnapshot snapshot = co_await query.get();
    for (qsizetype i = 0; i < snapshot.size(); ++i)
        count(m_counters.countRead);
    BillsPage page;
    page.first = recordsOf<BillModel>(
        snapshot, [this](const DocumentSnapshot& d) { return BillModel::fromFirestore(d.id(), *d.data(), m_clock); },
        UnreadableDocument::Fail);
    if (!snapshot.isEmpty())
        page.second = snapshot.docs().last();
    co_return page;
}

QCoro::Task<qint64> OfflineStorageService::getBillsCount()
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return 0;
    const AggregateQuerySnapshot result = co_await database().collection(path + QStringLiteral("/bills")).count().get();
    co_return result.count;
}

QCoro::Task<qint64> OfflineStorageService::getImportedCsvBillsCount()
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return 0;
    const AggregateQuerySnapshot result = co_await database()
                                              .collection(path + QStringLiteral("/bills"))
                                              .where(QStringLiteral("importSource"), FilterOperator::IsEqualTo,
                                                     QStringLiteral("csv"))
                                              .count()
                                              .get();
    co_return result.count;
}
