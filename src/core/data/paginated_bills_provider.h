#pragma once
#include "core/providers/paginated_notifier.h"
#include "domain/records/bill_model.h"

// The store's bills, newest first, 50 at a time, for the bill history. Made again on a store,
// sign-in or demo change, starting over from the first page.
class PaginatedBillsProvider : public PaginatedNotifier<BillModel>
{
    FetchPage setup(ProviderRef& ref, int& pageSize) override;
};

// How many bills the store holds in all, beside the pages loaded.
class BillsCountProvider : public AsyncProvider<qint64>
{
    QCoro::Task<qint64> build(ProviderRef ref) override;
};
