/*
 * Applies the bill history's filter to bills and expenses, and derives changed filters from an
 * existing one. Both narrow overloads work on their own copy of the list: they sort it, then drop
 * each record that fails the search, the days or the payment method. Neither looks at recordType
 * or the page, so those are left to the caller.
 */
#include "features/billing/models/bills_filter.h"

#include <algorithm>

namespace {

constexpr qint64 secondsPerDay = 86400;

template <typename Record>
void newestFirst(QList<Record>& records)
{
    // The sort is stable, so records with the same createdAt keep the order they came in.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return b.createdAt < a.createdAt; });
}

template <typename Record>
bool inDays(const Record& record, const std::optional<DateRange>& range)
{
    if (!range)
        return true;
    const Timestamp start = Timestamp::fromDateTime(range->start);
    // The end is the last day's midnight, so a day is added to take that day in: 1 to 3 March
    // keeps records from 1 March 00:00 up to, but not including, 4 March 00:00.
    const Timestamp end = Timestamp::fromDateTime(range->end.addSecs(secondsPerDay));
    return !(record.createdAt < start) && record.createdAt < end;
}

template <typename Record>
bool paidBy(const Record& record, const std::optional<PaymentMethod>& method)
{
    return !method || record.paymentMethod == *method;
}

}  // namespace

BillsFilter BillsFilter::copyWith(const Changes& changes) const
{
    BillsFilter copy = *this;
    if (changes.searchQuery)
        copy.searchQuery = *changes.searchQuery;
    if (changes.dateRange)
        copy.dateRange = changes.dateRange;
    if (changes.clearDateRange)
        copy.dateRange.reset();
    if (changes.paymentMethod)
        copy.paymentMethod = changes.paymentMethod;
    if (changes.clearPaymentMethod)
        copy.paymentMethod.reset();
    if (changes.recordType)
        copy.recordType = *changes.recordType;
    // The page carries over unless it is given; a new search or date range does not reset it.
    if (changes.page)
        copy.page = *changes.page;
    copy.pageSize = rowsPerPage;
    return copy;
}

QList<BillModel> BillsFilter::narrow(QList<BillModel> bills) const
{
    newestFirst(bills);
    const QString q = searchQuery.toLower();
    bills.removeIf([&](const BillModel& bill) {
        if (!q.isEmpty()) {
            // The search matches any part of this text, so "7" finds bill 7 and bill 17 alike.
            const QString number = (QStringLiteral("#INV-") + QString::number(bill.billNumber)).toLower();
            const QString guest = bill.customerName && !bill.customerName->isEmpty() ? *bill.customerName
                                                                                     : QStringLiteral("Walk-in");
            if (!number.contains(q) && !guest.toLower().contains(q))
                return true;
        }
        return !inDays(bill, dateRange) || !paidBy(bill, paymentMethod);
    });
    return bills;
}

QList<ExpenseModel> BillsFilter::narrow(QList<ExpenseModel> expenses) const
{
    newestFirst(expenses);
    const QString q = searchQuery.toLower();
    expenses.removeIf([&](const ExpenseModel& expense) {
        // A missing description counts as empty text, so such an expense can match by its
        // category's label only.
        if (!q.isEmpty() && !expense.description.value_or(QString()).toLower().contains(q) &&
            !enumLabel(expense.category).toLower().contains(q))
            return true;
        return !inDays(expense, dateRange) || !paidBy(expense, paymentMethod);
    });
    return expenses;
}
