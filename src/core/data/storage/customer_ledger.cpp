/*
 * Writes customers and their ledger entries under one store's path, and reads them back as single
 * answers or live streams. Writes take that path from storeForWrite and gather their documents in
 * one batch: credit and payment share commitLedgerBatch, while opening balances and corrections
 * build their entry through adjustmentEntry. Deletion runs in two stages, and the second,
 * removeEntriesOf, can be started again from the marks in "deletedCustomers". Reads take the path
 * from basePath and give an empty answer when it is empty. Database, clock and counters come from
 * the shared StorageContext, which must outlive this object.
 */
#include "core/data/storage/customer_ledger.h"

#include "core/async/with_timeout.h"
#include "core/data/db/app_field_value.h"
#include "core/data/safe_snapshots.h"
#include "core/data/snapshot_records.h"
#include "core/data/storage/every_page.h"
#include "core/data/storage/storage_context.h"
#include "core/data/storage/storage_queries.h"
#include "core/data/write_wait.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"
#include "core/utils/identifiers.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Bounds only the server lookup in requireKnownCustomer, so that a slow connection cannot hold up
// a sale for longer than this.
constexpr auto customerCheckLimit = 8s;

// A new ledger entry's document: "txn_" and the engine's own random id. The clock's millisecond
// and four hex digits were not enough: a burst of writes from one till could draw the same id
// twice, the second entry replaced the first and the balance no longer matched its entries.
DocumentReference newEntryDocument(const Database& db, const QString& storePath)
{
    // The empty doc() serves only for its generated id; the entry itself is written at the
    // prefixed path below.
    const QString random = db.collection(storePath + QStringLiteral("/transactions")).doc().id();
    return db.doc(storePath + QStringLiteral("/transactions/txn_") + random);
}
// The day's payments are read this many at a time, however many there are.
constexpr int paymentPage = 500;

DatabaseError unknownCustomer(const QString& id)
{
    return DatabaseError(DatabaseError::Kind::NotFound, QStringLiteral("Customer not found: ") + id);
}

}

// Asks the cache first, so a customer this device already holds costs no server call. Only a cache
// miss leads on to the offline refusal or to the server.
QCoro::Task<> CustomerLedger::requireKnownCustomer(const DocumentReference& customer)
{
    try {
        const DocumentSnapshot cached = co_await customer.get(Source::Cache);
        if (cached.exists())
            co_return;

    } catch (const std::exception&) {
        // not in the cache
    }
    // A cache miss and a failed cache read are treated alike here: offline there is nobody else to
    // ask, so the write is refused.
    if (m_context.isOffline())
        throw unknownCustomer(customer.id());
    // Three states: true and false are the server's answer, empty means that no answer came.
    std::optional<bool> onServer;
    try {
        onServer = (co_await withTimeout(customer.get(Source::Server), customerCheckLimit, m_context.clock())).exists();
    } catch (const std::exception&) {
        // The server cannot say: the batch itself goes, and a later refusal is reported.
    }
    // An empty optional does not equal false, so a timeout or a failed read lets the write go on.
    // Testing !onServer instead would refuse the customer in that case too.
    if (onServer == false)
        throw unknownCustomer(customer.id());
}

// Stores the amount as given; the direction lies in the type alone. Callers therefore pass the
// size of the change here and its sign separately to the balance.
TransactionModel CustomerLedger::ledgerEntry(const QString& customerId, TransactionType type, double amount,
                                             const QString& note, const std::optional<QString>& paymentMode) const
{
    TransactionModel entry;
    entry.customerId = customerId;
    entry.type = type;
    entry.amount = amount;
    entry.note = note;
    entry.paymentMode = paymentMode;
    // The device's time, not the server's. The callers copy this same value into the customer's
    // lastTransactionAt, so the two agree exactly.
    entry.createdAt = m_context.clock().now();
    return entry;
}

// Books one entry and moves the balance by balanceChange in the same batch, so neither can land
// without the other. The caller must see that the sign of balanceChange fits the entry's type.
QCoro::Task<> CustomerLedger::commitLedgerBatch(const QString& basePath, const QString& customerId,
                                                double balanceChange, const TransactionModel& entry,
                                                const QString& timeoutLine)
{
    const Database db = m_context.database();
    const DocumentReference customer = db.doc(basePath + QStringLiteral("/customers/") + customerId);
    // Must come before the batch: Firestore refuses an update of a missing document, and with it
    // the whole batch, entry included.
    co_await requireKnownCustomer(customer);
    QVariantMap balance;
    // The store adds the change to whatever balance it holds by then. From 100, one till's +50 and
    // another's -30 end at 120 in either order, where writing a computed balance would lose one of
    // them.
    balance.insert(QStringLiteral("balance"), AppFieldValue::increment(db, balanceChange));
    balance.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db));
    balance.insert(QStringLiteral("lastTransactionAt"), QVariant::fromValue(entry.createdAt));
    const DocumentReference entryDocument =
        newEntryDocument(db, basePath);
    WriteBatch batch = db.batch();
    batch.update(customer, balance);
    batch.set(entryDocument, entry.toFirestore());
    const QStringList touched{customer.path(), entryDocument.path()};   // (a braced list inside co_await trips g++ 12)
    co_await m_context.awaitSaleWrite(commitBatch(batch), touched, timeoutLine);
    // Two counts for the two documents in the batch, reached only if the wait above did not throw.
    m_context.countWrite();
    m_context.countWrite();
}

// Turns a signed change into an entry: +25 becomes a purchase of 25, -25 a payment of 25. Zero
// would come out as an empty payment, so both callers leave it out beforehand.
TransactionModel CustomerLedger::adjustmentEntry(const QString& customerId, double change, const QString& note) const
{
    return ledgerEntry(customerId, change > 0 ? TransactionType::purchase : TransactionType::payment, std::abs(change),
                       note, adjustmentMode);
}

// Skips requireKnownCustomer, since the document is only now being made. The balance is written as
// part of the record, not as an increment, so the opening entry explains it without adding to it
// again.
QCoro::Task<> CustomerLedger::addCustomer(const CustomerModel& customer)
{
    const QString path = m_context.storeForWrite(QStringLiteral("the customer was not saved"));
    const Database db = m_context.database();
    const DocumentReference document = db.doc(path + QStringLiteral("/customers/") + customer.id);
    // A copy, so that lastTransactionAt can be set to the opening entry's time before the record
    // is written.
    CustomerModel record = customer;
    QStringList touched{document.path()};
    WriteBatch batch = db.batch();
    // Compared in whole hundredths: 0.004 rounds to 0 and books no entry, 0.01 rounds to 1 and
    // does. A negative opening balance is booked too, as a payment.
    if (qRound64(customer.balance * 100) != 0) {
        const TransactionModel entry = adjustmentEntry(customer.id, customer.balance, openingBalanceNote);
        record.lastTransactionAt = entry.createdAt;
        const DocumentReference entryDocument =
            newEntryDocument(db, path);
        batch.set(entryDocument, entry.toFirestore());
        touched.append(entryDocument.path());
    }
    // Has to follow the block above, which may still change record.
    batch.set(document, record.toFirestore());
    co_await m_context.awaitSaleWrite(commitBatch(batch), touched, QStringLiteral("addCustomer timeout, queued"));
    // One count for each document in the batch: one without an opening entry, two with it.
    for (qsizetype i = 0; i < touched.size(); ++i)
        m_context.countWrite();
}

// Sends a partial update, so fields not named in the map keep their stored values. The balance
// joins the map only when the form changed it.
QCoro::Task<> CustomerLedger::updateCustomerDetails(const CustomerModel& customer, double openedBalance)
{
    const QString path = m_context.storeForWrite(QStringLiteral("the customer was not saved"));
    const Database db = m_context.database();
    const DocumentReference document = db.doc(path + QStringLiteral("/customers/") + customer.id);
    co_await requireKnownCustomer(document);
    // A customer without an address has the field deleted; leaving it out of the map would keep
    // the old address in the store.
    QVariantMap details{{QStringLiteral("name"), customer.name},
                        {QStringLiteral("phone"), customer.phone},
                        {QStringLiteral("address"),
                         customer.address ? QVariant(*customer.address) : AppFieldValue::deleteField(db)},
                        {QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db)}};
    QStringList touched{document.path()};
    WriteBatch batch = db.batch();
    // Each balance is rounded to hundredths before subtracting, so floating-point noise books no
    // correction: 0.1 + 0.2 against 0.3 gives 30 - 30 = 0. A form opened at 100.10 and saved at
    // 120.35 gives (12035 - 10010) / 100 = 20.25.
    const double change = double(qRound64(customer.balance * 100) - qRound64(openedBalance * 100)) / 100;
    if (change != 0) {
        const TransactionModel entry = adjustmentEntry(customer.id, change, correctionNote);
        // Adds the difference rather than setting the form's figure. If the form opened at 100, a
        // sale meanwhile made it 140 and the user entered 90, the change of -10 leaves 130 and the
        // sale still counts.
        details.insert(QStringLiteral("balance"), AppFieldValue::increment(db, change));
        details.insert(QStringLiteral("lastTransactionAt"), QVariant::fromValue(entry.createdAt));
        const DocumentReference entryDocument =
            newEntryDocument(db, path);
        batch.set(entryDocument, entry.toFirestore());
        touched.append(entryDocument.path());
    }
    // Comes last because the correction above may add balance and lastTransactionAt to the same
    // map.
    batch.update(document, details);
    co_await m_context.awaitSaleWrite(commitBatch(batch), touched, QStringLiteral("updateCustomer timeout, queued"));
    for (qsizetype i = 0; i < touched.size(); ++i)
        m_context.countWrite();
}

namespace {

// Used twice in removeEntriesOf: as the page size when reading the entries, and as the ceiling on
// writes in one batch.
constexpr qsizetype batchLimit = 500;

// The mark's document id is the customer's id, which is how finishDeletions knows whose entries to
// remove without reading any field.
QString deletionMarkPath(const QString& storePath, const QString& customerId)
{
    return storePath + QStringLiteral("/deletedCustomers/") + customerId;
}

}  // namespace

// Removes the customer and leaves the mark in one batch, then clears the entries. If the second
// stage throws, the customer is already gone and the mark stays behind.
QCoro::Task<> CustomerLedger::deleteCustomer(const QString& customerId)
{
    const QString path = m_context.storeForWrite(QStringLiteral("the customer was not removed"));
    const Database db = m_context.database();
    WriteBatch batch = db.batch();
    batch.remove(db.doc(path + QStringLiteral("/customers/") + customerId));
    batch.set(db.doc(deletionMarkPath(path, customerId)),
              {{QStringLiteral("deletedAt"), AppFieldValue::serverTimestamp(db)}});
    // Must be finished before removeEntriesOf runs, which takes a customer it still finds as a
    // sign that the deletion does not hold, and drops the mark.
    co_await commitBatch(batch);
    m_context.countDelete();
    co_await removeEntriesOf(path, customerId);
}

// Works through the marks one after another. An exception ends the loop, and the marks not yet
// reached stay in place for the next call.
QCoro::Task<> CustomerLedger::finishDeletions()
{
    const QString path = m_context.storeForWrite(QStringLiteral("the deleted customers' entries were not removed"));
    const QuerySnapshot marks = co_await m_context.database().collection(path + QStringLiteral("/deletedCustomers")).get();
    for (const DocumentSnapshot& mark : marks.docs())
        co_await removeEntriesOf(path, mark.id());
}

// Takes its strings by value so that the coroutine owns them across its suspensions, whatever
// happens to the caller's. It can be run again after a failure: it reads the entries that are left
// and starts its batches afresh.
QCoro::Task<> CustomerLedger::removeEntriesOf(QString storePath, QString customerId)
{
    const Database db = m_context.database();
    const DocumentReference customer = db.doc(storePath + QStringLiteral("/customers/") + customerId);
    const DocumentReference mark = db.doc(deletionMarkPath(storePath, customerId));
    const DocumentSnapshot stillThere = co_await customer.get();
    // The customer exists, so the mark is void: only the mark is removed and the entries stay.
    if (stillThere.exists()) {
        WriteBatch batch = db.batch();
        batch.remove(mark);
        co_await commitBatch(batch);
        co_return;
    }
    // Read once the customer is gone: every entry booked to it is in the store by then.
    const Query ledger = db.collection(storePath + QStringLiteral("/transactions"))
                             .where(QStringLiteral("customerId"), FilterOperator::IsEqualTo, customerId)
                             .orderBy(StorageQueries::createdAt, true);
    // The whole list is read before the first batch, so the deletions cannot shift the pages while
    // they are being read.
    const QList<DocumentSnapshot> entries = co_await readEveryPage(ledger, int(batchLimit));
    qsizetype next = 0;
    // Runs at least once, so a customer without entries still gets a batch, which clears the mark.
    do {
        WriteBatch batch = db.batch();
        // Deleting a document that is already gone is no error in Firestore, so this can be
        // repeated in each batch.
        batch.remove(customer);
        // Two writes are kept back for the customer and the mark, leaving 498 entries to a batch.
        // 1000 entries go as 498, 498 and 4, and the mark leaves with the 4.
        const qsizetype end = std::min(entries.size(), next + batchLimit - 2);
        for (; next < end; ++next)
            batch.remove(entries.at(next).reference());
        // True only in the final batch; an earlier one that fails therefore leaves the mark
        // standing.
        if (next == entries.size())
            batch.remove(mark);
        co_await commitBatch(batch);
        m_context.countDelete();
    } while (next < entries.size());
}

// Credit raises what the customer owes: an amount of 50 is booked as a purchase of 50 and adds 50
// to the balance.
QCoro::Task<> CustomerLedger::addCreditAtomic(const QString& customerId, const std::optional<QString>& note,
                                              double amount)
{
    const QString path = m_context.storeForWrite(QStringLiteral("the credit was not recorded"));
    // The default text replaces only a missing note; a note that is present but empty is kept as
    // it is.
    const TransactionModel entry = ledgerEntry(customerId, TransactionType::purchase, amount,
                                               note.value_or(QStringLiteral("Credit given")), std::nullopt);
    co_await commitLedgerBatch(path, customerId, amount, entry, QStringLiteral("addCreditAtomic timeout, queued"));
}

// Passes only when there is no bill id, or an empty one. With a bill id both ways out throw, and
// the collection id merely decides which message the caller gets.
void CustomerLedger::refuseCreditBillCollection(const std::optional<QString>& creditBillId,
                                                const std::optional<QString>& collectionId)
{
    if (!creditBillId || creditBillId->isEmpty())
        return;
    if (!collectionId || collectionId->isEmpty())
        throw std::invalid_argument(collectionIdRequired.toStdString());
    throw std::invalid_argument(creditBillRefused.toStdString());
}

QCoro::Task<> CustomerLedger::recordPaymentAtomic(const std::optional<QString>& creditBillId,
                                                  const std::optional<QString>& collectionId, const QString& customerId,
                                                  const std::optional<QString>& note, const QString& paymentMode,
                                                  double amount)
{
    // Comes before the path lookup, so a refused collection touches nothing. Past this point
    // neither id is used or stored.
    refuseCreditBillCollection(creditBillId, collectionId);
    const QString path = m_context.storeForWrite(QStringLiteral("the payment was not recorded"));
    const TransactionModel entry =
        ledgerEntry(customerId, TransactionType::payment, amount, note.value_or(paymentMode), paymentMode);
    // The entry carries the positive amount and the balance the negative one: a payment of 30 is
    // stored as 30 and takes 30 off the balance.
    co_await commitLedgerBatch(path, customerId, -amount, entry, QStringLiteral("recordPaymentAtomic timeout, queued"));
}

// Adds up the day's payment entries on the device, page by page. Without a store path the answer
// is 0 and no query is made.
QCoro::Task<double> CustomerLedger::getTodayPaymentTotal()
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return 0.0;
    // The date is taken after the change to local time. At UTC+5:30, 20:30 UTC on the 3rd is 02:00
    // on the 4th, so the total starts at midnight of the 4th.
    const QDateTime midnight(m_context.clock().nowDateTime().toLocalTime().date(), QTime(0, 0));
    const QList<DocumentSnapshot> payments = co_await readEveryPage(
        m_context.database()
            .collection(path + QStringLiteral("/transactions"))
            .where(QStringLiteral("type"), FilterOperator::IsEqualTo, QStringLiteral("payment"))
            .where(StorageQueries::createdAt, FilterOperator::IsGreaterThanOrEqualTo, StorageQueries::at(midnight))
            .orderBy(StorageQueries::createdAt, true),
        paymentPage);
    double total = 0;
    for (const DocumentSnapshot& document : payments) {
        m_context.countRead();
        const QVariant amount = document.data()->value(QStringLiteral("amount"));
        // A correction that lowers a balance is also stored with the type "payment", so the query
        // returns it. No money came in, so it is dropped here.
        if (document.data()->value(QStringLiteral("paymentMode")) == QVariant(adjustmentMode))
            continue;
        if (amount.isValid() && !amount.isNull())
            total += amount.toDouble();
    }
    co_return total;
}

// A missing customer, an unreadable record, a failed read and an empty path all end as nullopt, so
// the caller cannot tell them apart. Unlike the first lookup in requireKnownCustomer, get() is not
// limited to the cache here.
QCoro::Task<std::optional<CustomerModel>> CustomerLedger::getCachedCustomerAsync(const QString& customerId)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return std::nullopt;
    try {
        const DocumentSnapshot snapshot =
            co_await m_context.database().doc(path + QStringLiteral("/customers/") + customerId).get();
        m_context.countRead();
        if (snapshot.exists()) {
            auto customer = CustomerModel::fromFirestore(snapshot.id(), *snapshot.data(), m_context.clock());
            if (customer.ok())
                co_return customer.take();
        }
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// An empty list means no match or no store path; a failed query throws instead. Several ids can
// come back, as nothing here keeps phone numbers unique.
QCoro::Task<QStringList> CustomerLedger::customerIdsWithPhone(const QString& phone)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return QStringList();
    const Query query = m_context.database()
                            .collection(path + QStringLiteral("/customers"))
                            .where(QStringLiteral("phone"), FilterOperator::IsEqualTo, phone);
    const QuerySnapshot found = co_await query.get();
    m_context.countRead();
    QStringList ids;
    for (const DocumentSnapshot& customer : found.docs())
        ids.append(customer.id());
    co_return ids;
}

SnapshotStream<QList<CustomerModel>> CustomerLedger::customersStream()
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QList<CustomerModel>());
    // The stream's callback keeps this plain pointer after the method has returned, so the clock
    // must live as long as the stream.
    Clock* clock = &m_context.clock();
    return mapStream<QList<CustomerModel>>(
        safeSnapshots(m_context.appDatabase(),
                      m_context.database().collection(path + QStringLiteral("/customers"))),
        [clock, self = QPointer<StorageContext>(&m_context)](const QuerySnapshot& snapshot) {
            // A record that cannot be read is left out, so one bad document does not cost the user
            // the whole list.
            const QList<CustomerModel> customers = recordsOf<CustomerModel>(
                snapshot,
                [clock](const DocumentSnapshot& d) { return CustomerModel::fromFirestore(d.id(), *d.data(), *clock); },
                UnreadableDocument::Skip);
            // The QPointer turns null once the context is destroyed; a late snapshot then still
            // yields its customers, only without the sync report.
            if (self)
                self->reportSync(QStringLiteral("customers"), snapshot);
            return customers;
        });
}

// Sends nullopt both for a missing customer and for an unreadable record. The stream itself goes
// on, so a later good snapshot brings the customer back.
SnapshotStream<std::optional<CustomerModel>> CustomerLedger::customerStream(const QString& customerId)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(std::optional<CustomerModel>());
    Clock* clock = &m_context.clock();
    return mapStream<std::optional<CustomerModel>>(
        safeDocSnapshots(m_context.appDatabase(),
                         m_context.database().doc(path + QStringLiteral("/customers/") + customerId)),
        [clock](const DocumentSnapshot& snapshot) -> std::optional<CustomerModel> {
            if (!snapshot.exists())
                return std::nullopt;
            auto customer = CustomerModel::fromFirestore(snapshot.id(), *snapshot.data(), *clock);
            if (!customer.ok()) {
                qDebug().noquote() << "⚠️ Skipping unreadable record " + snapshot.reference().path() + ": "
                                          + customer.error();
                return std::nullopt;
            }
            return customer.take();
        });
}

// Listens to the same collection as customersStream but through a stream of its own, so either can
// be used without the other.
SnapshotStream<QMap<QString, bool>> CustomerLedger::customersSyncStream()
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QMap<QString, bool>());
    return mapStream<QMap<QString, bool>>(
        safeSnapshots(m_context.appDatabase(),
                      m_context.database().collection(path + QStringLiteral("/customers"))),
        &pendingWritesOf);
}

// Firestore does the counting on its server, so no entry is downloaded. Opening and correction
// entries count as well, since they lie in the same collection; a failed count throws.
QCoro::Task<qint64> CustomerLedger::customerTransactionCount(const QString& customerId)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return 0;
    const AggregateQuerySnapshot counted = co_await m_context.database()
                                               .collection(path + QStringLiteral("/transactions"))
                                               .where(QStringLiteral("customerId"), FilterOperator::IsEqualTo, customerId)
                                               .count()
                                               .get();
    co_return counted.count;
}

// The limit is fixed for the life of the stream, so a longer list needs a new call with a higher
// one.
SnapshotStream<QList<TransactionModel>> CustomerLedger::customerTransactionsStream(const QString& customerId, int limit)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QList<TransactionModel>());
    const Query query = m_context.database()
                            .collection(path + QStringLiteral("/transactions"))
                            .where(QStringLiteral("customerId"), FilterOperator::IsEqualTo, customerId)
                            .orderBy(StorageQueries::createdAt, true)
                            .limit(limit);
    Clock* clock = &m_context.clock();
    return mapStream<QList<TransactionModel>>(
        safeSnapshots(m_context.appDatabase(), query),
        [clock, self = QPointer<StorageContext>(&m_context)](const QuerySnapshot& snapshot) {
            // Skipped records are not replaced by older ones, so a list shorter than the limit
            // does not prove that the ledger ends there. Entries are built from their fields
            // alone, without the document id.
            const QList<TransactionModel> entries = recordsOf<TransactionModel>(
                snapshot,
                [clock](const DocumentSnapshot& d) { return TransactionModel::fromFirestore(*d.data(), *clock); },
                UnreadableDocument::Skip);
            if (self)
                self->reportSync(QStringLiteral("transactions"), snapshot);
            return entries;
        });
}
