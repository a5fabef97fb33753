/*
 * Feeds the bill history from OfflineStorageService, once as a function that loads the page after
 * a given document and once as a single awaited count.
 */
#include "core/data/paginated_bills_provider.h"

#include "core/data/offline_storage_service.h"

PaginatedBillsProvider::FetchPage PaginatedBillsProvider::setup(ProviderRef& ref, int& pageSize)
{
    // The results are dropped on purpose: reading them through ref is what ties the pages to these
    // values.
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    pageSize = 50;
    OfflineStorageService* storage = &ref.service<OfflineStorageService>();
    return [storage](int size, std::optional<DocumentSnapshot> startAfter) {
        return storage->fetchBillsPage(size, std::move(startAfter));
    };
}

QCoro::Task<qint64> BillsCountProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    const qint64 count = co_await ref.service<OfflineStorageService>().getBillsCount();
    co_return count;
}
