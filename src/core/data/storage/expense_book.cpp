/*
 * Saves expenses and reads them back as lists, totals or live streams. A save passes the
 * permission guard before it gets a store path, while the reads answer with an empty result when
 * there is no path. One-off reads fail on a record they cannot read, so that no sum or list is
 * silently short; the live list skips such a record and goes on.
 */
#include "core/data/storage/expense_book.h"

#include "core/data/safe_snapshots.h"
#include "core/data/snapshot_records.h"
#include "core/data/storage/every_page.h"
#include "core/data/storage/storage_context.h"
#include "core/data/storage/storage_queries.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"

#include <stdexcept>

QCoro::Task<> ExpenseBook::saveExpense(const ExpenseModel& expense)
{
    // Without a guard the save is refused rather than let through unchecked.
    if (!m_context.collaborators().requireAction)
        throw std::runtime_error("No permission guard is set up.");
    // Expenses go by the right to create under "/bills". No result is looked at here, so a refusal
    // has to arrive as an exception, which ends the save before anything is written.
    co_await m_context.collaborators().requireAction(QStringLiteral("/bills"), PermissionAction::create);
    const QString path = m_context.storeForWrite(QStringLiteral("the expense was not saved"));
    // The document is named by the expense's own id, so saving the same expense again replaces it
    // instead of adding a second.
    co_await m_context.database().doc(path + QStringLiteral("/expenses/") + expense.id).set(expense.toFirestore());
    m_context.countWrite();
}

QCoro::Task<QList<ExpenseModel>> ExpenseBook::getAllExpensesBetween(Timestamp start, Timestamp end, bool endIncluded)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return QList<ExpenseModel>();
    const Query collection = m_context.database().collection(path + QStringLiteral("/expenses"));
    const QList<DocumentSnapshot> documents =
        co_await readEveryCreatedBetween(collection, start, end, endIncluded, StorageQueries::rangePageSize);
    // Counted before the conversion, so the reads are on the books even if a record then turns out
    // unreadable.
    for (qsizetype i = 0; i < documents.size(); ++i)
        m_context.countRead();
    const Clock& clock = m_context.clock();
    co_return recordsOf<ExpenseModel>(
        documents,
        [&clock](const DocumentSnapshot& d) { return ExpenseModel::fromFirestore(d.id(), *d.data(), clock); },
        UnreadableDocument::Fail);
}

// Both ends of the range are included, and the query has no limit, so the sum covers the whole
// range. Expenses of 40 and 60 give a count of 2 and a total of 100.
QCoro::Task<ExpenseTotals> ExpenseBook::getExpenseTotalsInRange(const QDateTime& start, const QDateTime& end)
{
    const QString path = m_context.basePath();
    ExpenseTotals totals;
    if (path.isEmpty())
        co_return totals;
    const QuerySnapshot snapshot = co_await m_context.database()
                                       .collection(path + QStringLiteral("/expenses"))
                                       .where(StorageQueries::createdAt, FilterOperator::IsGreaterThanOrEqualTo,
                                              StorageQueries::at(start))
                                       .where(StorageQueries::createdAt, FilterOperator::IsLessThanOrEqualTo,
                                              StorageQueries::at(end))
                                       .get();
    const QList<ExpenseModel> expenses = recordsOf<ExpenseModel>(
        snapshot,
        [this](const DocumentSnapshot& d) { return ExpenseModel::fromFirestore(d.id(), *d.data(), m_context.clock()); },
        UnreadableDocument::Fail);
    for (const ExpenseModel& expense : expenses) {
        m_context.countRead();
        ++totals.count;
        totals.total += expense.amount;
    }
    co_return totals;
}

SnapshotStream<QList<ExpenseModel>> ExpenseBook::expensesStream(const std::optional<DateRange>& dateRange)
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QList<ExpenseModel>());
    // Newest first with a limit, so the oldest expenses are the ones that fall away. The date
    // bounds added below belong to the same query, so the limit then applies within the range.
    Query query = m_context.database()
                      .collection(path + QStringLiteral("/expenses"))
                      .orderBy(StorageQueries::createdAt, true)
                      .limit(StorageQueries::streamLimit);
    if (dateRange) {
        // The end is moved on by a day to take in the last day: an end of 10 March 00:00 becomes
        // 11 March 00:00.
        const QDateTime end = dateRange->end.addSecs(StorageQueries::secondsPerDay);
        query = query
                    .where(StorageQueries::createdAt, FilterOperator::IsGreaterThanOrEqualTo,
                           StorageQueries::at(dateRange->start))
                    .where(StorageQueries::createdAt, FilterOperator::IsLessThanOrEqualTo, StorageQueries::at(end));
    }
    // Held by the callback for as long as the stream runs, so the clock must outlive it.
    Clock* clock = &m_context.clock();
    return mapStream<QList<ExpenseModel>>(
        safeSnapshots(m_context.appDatabase(), query),
        [clock, self = QPointer<StorageContext>(&m_context)](const QuerySnapshot& snapshot) {
            const QList<ExpenseModel> expenses = recordsOf<ExpenseModel>(
                snapshot,
                [clock](const DocumentSnapshot& d) { return ExpenseModel::fromFirestore(d.id(), *d.data(), *clock); },
                UnreadableDocument::Skip);
            // Null once the context is gone; the expenses are still delivered, without the report.
            if (self)
                self->reportSync(QStringLiteral("expenses"), snapshot);
            return expenses;
        });
}

SnapshotStream<QMap<QString, bool>> ExpenseBook::expensesSyncStream()
{
    const QString path = m_context.basePath();
    if (path.isEmpty())
        return singleValueStream(QMap<QString, bool>());
    // Order and limit match those of expensesStream without a date range, so both cover the same
    // expenses.
    return mapStream<QMap<QString, bool>>(
        safeSnapshots(m_context.appDatabase(), m_context.database()
                                                   .collection(path + QStringLiteral("/expenses"))
                                                   .orderBy(StorageQueries::createdAt, true)
                                                   .limit(StorageQueries::streamLimit)),
        &pendingWritesOf);
}
