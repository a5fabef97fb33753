// Credit customers, their ledger entries and the shop's expenses.
#include "core/data/offline_storage_service.h"

#include "core/async/with_timeout.h"
#include "core/data/db/app_field_value.h"
#include "core/data/safe_snapshots.h"
#include "core/data/snapshot_records.h"
#include "core/providers/stream_values.h"
#include "core/data/write_wait.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"

#include <QDebug>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

constexpr int streamLimit = 100;
constexpr qint64 secondsPerDay = 86400;
constexpr auto customerCheckLimit = 8s;
const QString createdAt = QStringLiteral("createdAt");

QVariant at(const QDateTime& moment)
{
    return QVariant::fromValue(Timestamp::fromDateTime(moment));
}

DatabaseError unknownCustomer(const QString& id)
{
    return DatabaseError(DatabaseError::Kind::NotFound, QStringLiteral("Customer not found: ") + id);
}

}

QCoro::Task<> OfflineStorageService::requireKnownCustomer(const DocumentReference& customer)
{
    try {
        if ((co_await customer.get(Source::Cache)).exists())
            co_return;
    } catch (const std::exception&) {
        // not in the cache
    }
    if (isOffline())
        throw unknownCustomer(customer.id());
    std::optional<bool> onServer;
    try {
        onServer = (co_await withTimeout(customer.get(Source::Server), customerCheckLimit, m_clock)).exists();
    } catch (const std::exception&) {
        // The server cannot say: the batch itself goes, and a later refusal is reported.
    }
    if (onServer == false)
        throw unknownCustomer(customer.id());
}

TransactionModel OfflineStorageService::ledgerEntry(const QString& customerId, TransactionType type, double amount,
                                                    const QString& note, const std::optional<QString>& paymentMode) const
{
    TransactionModel entry;
    entry.customerId = customerId;
    entry.type = type;
    entry.amount = amount;
    entry.note = note;
    entry.paymentMode = paymentMode;
    entry.createdAt = m_clock.now();
    return entry;
}

QCoro::Task<> OfflineStorageService::commitLedgerBatch(const QString& basePath, const QString& customerId,
                                                       double balanceChange, const TransactionModel& entry,
                                                       const QString& timeoutLine)
{
    const Database db = database();
    const DocumentReference customer = db.doc(basePath + QStringLiteral("/customers/") + customerId);
    co_await requireKnownCustomer(customer);
    QVariantMap balance;
    balance.insert(QStringLiteral("balance"), AppFieldValue::increment(db, balanceChange));
    balance.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(db));
    const DocumentReference entryDocument =
        db.doc(basePath + QStringLiteral("/transactions/") + generateSafeId(QStringLiteral("txn"), m_clock));
    WriteBatch batch = db.batch();
    batch.update(customer, balance);
    batch.set(entryDocument, entry.toFirestore());
    const QStringList touched{customer.path(), entryDocument.path()};   // (a braced list inside co_await trips g++ 12)
    co_await awaitSaleWrite(commitBatch(batch), touched, timeoutLine);
    count(m_counters.countWrite);
    count(m_counters.countWrite);
}

QCoro::Task<> OfflineStorageService::saveCustomer(const CustomerModel& customer)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    const DocumentReference document = database().doc(path + QStringLiteral("/customers/") + customer.id);
    const QStringList touched{document.path()};
    co_await awaitSaleWrite(document.set(customer.toFirestore()), touched,
                            QStringLiteral("saveCustomer timeout, queued"));
    count(m_counters.countWrite);
}

QCoro::Task<> OfflineStorageService::deleteCustomer(const QString& customerId)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    co_await database().doc(path + QStringLiteral("/customers/") + customerId).remove();
    count(m_counters.countDelete);
}

QCoro::Task<> OfflineStorageService::addCreditAtomic(const QString& customerId, const std::optional<QString>& note,
                                                     double amount)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    const TransactionModel entry = ledgerEntry(customerId, TransactionType::purchase, amount,
                                               note.value_or(QStringLiteral("Credit given")), std::nullopt);
    co_await commitLedgerBatch(path, customerId, amount, entry, QStringLiteral("addCreditAtomic timeout, queued"));
}

QCoro::Task<> OfflineStorageService::recordPaymentAtomic(const std::optional<QString>& creditBillId,
                                                         const std::optional<QString>& collectionId,
                                                         const QString& customerId, const std::optional<QString>& note,
                                                         const QString& paymentMode, double amount)
{
    if (creditBillId && !creditBillId->isEmpty()) {
        if (!collectionId || collectionId->isEmpty())
            throw std::invalid_argument("Allocated collections require a retry-safe collection ID.");
        if (!m_collaborators.loyaltyCollectCredit)
            throw std::runtime_error("Credit-bill collections need the loyalty service.");
        const CreditCollection collection{*creditBillId, *collectionId, customerId, note, paymentMode, amount};
        co_await m_collaborators.loyaltyCollectCredit(collection);
        co_return;
    }
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    const TransactionModel entry =
        ledgerEntry(customerId, TransactionType::payment, amount, note.value_or(paymentMode), paymentMode);
    co_await commitLedgerBatch(path, customerId, -amount, entry, QStringLiteral("recordPaymentAtomic timeout, queued"));
}

QCoro::Task<> OfflineStorageService::saveExpense(const ExpenseModel& expense)
{
    if (!m_collaborators.requireAction)
        throw std::runtime_error("No permission guard is set up.");
    co_await m_collaborators.requireAction(QStringLiteral("/bills"), PermissionAction::create);
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    co_await database().doc(path + QStringLiteral("/expenses/") + expense.id).set(expense.toFirestore());
    count(m_counters.countWrite);
}

QCoro::Task<double> OfflineStorageService::getTodayPaymentTotal()
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return 0.0;
    try {
        const QDateTime midnight(m_clock.nowDateTime().toLocalTime().date(), QTime(0, 0));
        const QuerySnapshot snapshot = co_await database()
                                           .collection(path + QStringLiteral("/transactions"))
                                           .where(QStringLiteral("type"), FilterOperator::IsEqualTo,
                                                  QStringLiteral("payment"))
                                           .where(createdAt, FilterOperator::IsGreaterThanOrEqualTo, at(midnight))
                                           .orderBy(createdAt, true)
                                           .get();
        double total = 0;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            count(m_counters.countRead);
            const QVariant amount = document.data()->value(QStringLiteral("amount"));
            if (amount.isValid() && !amount.isNull())
                total += amount.toDouble();
        }
        co_return total;
    } catch (const std::exception& error) {
        qDebug().noquote() << "❌ getTodayPaymentTotal error: " + errorText(std::current_exception());
    }
    co_return 0.0;
}

QCoro::Task<std::optional<CustomerModel>> OfflineStorageService::getCachedCustomerAsync(const QString& customerId)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return std::nullopt;
    try {
        const DocumentSnapshot snapshot = co_await database().doc(path + QStringLiteral("/customers/") + customerId).get();
        count(m_counters.countRead);
        if (snapshot.exists()) {
            auto customer = CustomerModel::fromFirestore(snapshot.id(), *snapshot.data(), m_clock);
            if (customer.ok())
                co_return customer.take();
        }
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QCoro::Task<ExpenseTotals> OfflineStorageService::getExpenseTotalsInRange(const QDateTime& start, const QDateTime& end)
{
    const QString path = basePath();
    ExpenseTotals totals;
    if (path.isEmpty())
        co_return totals;
    const QuerySnapshot snapshot = co_await database()
                                       .collection(path + QStringLiteral("/expenses"))
                                       .where(createdAt, FilterOperator::IsGreaterThanOrEqualTo, at(start))
                                       .where(createdAt, FilterOperator::IsLessThanOrEqualTo, at(end))
                                       .get();
    const QList<ExpenseModel> expenses = recordsOf<ExpenseModel>(
        snapshot, [this](const DocumentSnapshot& d) { return ExpenseModel::fromFirestore(d.id(), *d.data(), m_clock); },
        UnreadableDocument::Fail);
    for (const ExpenseModel& expense : expenses) {
        count(m_counters.countRead);
        ++totals.count;
        totals.total += expense.amount;
    }
    co_return totals;
}

SnapshotStream<QList<CustomerModel>> OfflineStorageService::customersStream()
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QList<CustomerModel>());
    Clock* clock = &m_clock;
    return mapStream<QList<CustomerModel>>(
        safeSnapshots(m_database, database().collection(path + QStringLiteral("/customers")).limit(streamLimit)),
        [clock, self = QPointer<OfflineStorageService>(this)](const QuerySnapshot& snapshot) {
            const QList<CustomerModel> customers = recordsOf<CustomerModel>(
                snapshot,
                [clock](const DocumentSnapshot& d) { return CustomerModel::fromFirestore(d.id(), *d.data(), *clock); },
                UnreadableDocument::Skip);
            if (self)
                self->reportSync(QStringLiteral("customers"), snapshot);
            return customers;
        });
}

SnapshotStream<std::optional<CustomerModel>> OfflineStorageService::customerStream(const QString& customerId)
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(std::optional<CustomerModel>());
    Clock* clock = &m_clock;
    return mapStream<std::optional<CustomerModel>>(
        safeDocSnapshots(m_database, database().doc(path + QStringLiteral("/customers/") + customerId)),
        [clock](const DocumentSnapshot& snapshot) -> std::optional<CustomerModel> {
            if (!snapshot.exists())
                return std::nullopt;
            auto customer = CustomerModel::fromFirestore(snapshot.id(), *snapshot.data(), *clock);
            if (!customer.ok()) {
                qDebug().noquote() << "⚠️ Skipping unreadable record " + snapshot.reference().path() + ": " + customer.error();
                return std::nullopt;
            }
            return customer.take();
        });
}

SnapshotStream<QMap<QString, bool>> OfflineStorageService::customersSyncStream()
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QMap<QString, bool>());
    return mapStream<QMap<QString, bool>>(
        safeSnapshots(m_database, database().collection(path + QStringLiteral("/customers")).limit(streamLimit)), &pendingWritesOf);
}

SnapshotStream<QList<TransactionModel>> OfflineStorageService::customerTransactionsStream(const QString& customerId)
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QList<TransactionModel>());
    const Query query = database()
                            .collection(path + QStringLiteral("/transactions"))
                            .where(QStringLiteral("customerId"), FilterOperator::IsEqualTo, customerId)
                            .orderBy(createdAt, true)
                            .limit(streamLimit);
    Clock* clock = &m_clock;
    return mapStream<QList<TransactionModel>>(
        safeSnapshots(m_database, query), [clock, self = QPointer<OfflineStorageService>(this)](const QuerySnapshot& snapshot) {
            const QList<TransactionModel> entries = recordsOf<TransactionModel>(
                snapshot, [clock](const DocumentSnapshot& d) { return TransactionModel::fromFirestore(*d.data(), *clock); },
                UnreadableDocument::Skip);
            if (self)
                self->reportSync(QStringLiteral("transactions"), snapshot);
            return entries;
        });
}

SnapshotStream<QList<ExpenseModel>> OfflineStorageService::expensesStream(const std::optional<DateRange>& dateRange)
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QList<ExpenseModel>());
    Query query = database().collection(path + QStringLiteral("/expenses")).orderBy(createdAt, true).limit(streamLimit);
    if (dateRange)
        query = query.where(createdAt, FilterOperator::IsGreaterThanOrEqualTo, at(dateRange->start))
                    .where(createdAt, FilterOperator::IsLessThanOrEqualTo, at(dateRange->end.addSecs(secondsPerDay)));
    Clock* clock = &m_clock;
    return mapStream<QList<ExpenseModel>>(
        safeSnapshots(m_database, query), [clock, self = QPointer<OfflineStorageService>(this)](const QuerySnapshot& snapshot) {
            const QList<ExpenseModel> expenses = recordsOf<ExpenseModel>(
                snapshot, [clock](const DocumentSnapshot& d) { return ExpenseModel::fromFirestore(d.id(), *d.data(), *clock); },
                UnreadableDocument::Skip);
            if (self)
                self->reportSync(QStringLiteral("expenses"), snapshot);
            return expenses;
        });
}

SnapshotStream<QMap<QString, bool>> OfflineStorageService::expensesSyncStream()
{
    const QString path = basePath();
    if (path.isEmpty())
        return singleValueStream(QMap<QString, bool>());
    return mapStream<QMap<QString, bool>>(
        safeSnapshots(m_database, database().collection(path + QStringLiteral("/expenses")).orderBy(createdAt, true).limit(streamLimit)),
        &pendingWritesOf);
}
