#pragma once
#include "core/providers/provider.h"
#include "features/billing/models/bills_filter.h"

// The bill history's filter, kept while the app runs and back at its defaults on every demo
// start, end or reset. Writers replace the whole filter.
class BillsFilterProvider : public Provider<BillsFilter>
{
public:
    void write(BillsFilter filter) { setValue(std::move(filter)); }
    // A change from the history's controls: back to the first page unless the page is the change.
    void change(BillsFilter::Changes changes);

private:
    BillsFilter build(ProviderRef ref) override;
};

// Every bill of the filter's days (of all time without them), narrowed by the filter, newest
// first: the whole period is read once per filter, then new and changed bills follow the
// store's bill stream, so a search reaches the oldest bill as well as the newest.
class FilteredBillsProvider : public StreamProvider<QList<BillModel>>
{
    SnapshotStream<QList<BillModel>> build(ProviderRef ref) override;
};

// The same for the store's expenses.
class FilteredExpensesProvider : public StreamProvider<QList<ExpenseModel>>
{
    SnapshotStream<QList<ExpenseModel>> build(ProviderRef ref) override;
};
