#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/timestamp.h"
#include "core/utils/report_period.h"
#include "models/expense_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

class StorageContext;

struct ExpenseTotals
{
    qint64 count = 0;
    double total = 0;

    friend bool operator==(const ExpenseTotals&, const ExpenseTotals&) = default;
};

// The shop's expenses.
class ExpenseBook
{
public:
    explicit ExpenseBook(StorageContext& context) : m_context(context) {}

    QCoro::Task<> saveExpense(const ExpenseModel& expense);
    // Every expense from `start` to `end` (included when `endIncluded`), newest first, read page
    // by page however many there are; failures reach the caller. No store: none.
    QCoro::Task<QList<ExpenseModel>> getAllExpensesBetween(Timestamp start, Timestamp end, bool endIncluded);
    // Every expense of the range, summed; failures reach the caller.
    QCoro::Task<ExpenseTotals> getExpenseTotalsInRange(const QDateTime& start, const QDateTime& end);
    SnapshotStream<QList<ExpenseModel>> expensesStream(const std::optional<DateRange>& dateRange = std::nullopt);
    SnapshotStream<QMap<QString, bool>> expensesSyncStream();

private:
    StorageContext& m_context;
};
