/*
 * Feeds the bill history with the sync marks of bills and expenses and with a count of imported
 * bills. Both sync providers go through one helper and differ only in the storage stream they hand
 * it.
 */
#include "features/billing/providers/bill_history_providers.h"

#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/stream_values.h"

namespace {

template <typename Follow>
SnapshotStream<QMap<QString, bool>> pendingIds(ProviderRef& ref, Follow follow)
{
    // The results are dropped: the calls are made so that the provider is built again when one of
    // these values changes.
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    if (ref.service<AppDatabase>().isDemo())
        return singleValueStream(QMap<QString, bool>());
    return follow(ref.service<OfflineStorageService>());
}

}  // namespace

SnapshotStream<QMap<QString, bool>> BillsSyncStatusProvider::build(ProviderRef ref)
{
    return pendingIds(ref, [](OfflineStorageService& storage) { return storage.billsSyncStream(); });
}

SnapshotStream<QMap<QString, bool>> ExpensesSyncStatusProvider::build(ProviderRef ref)
{
    return pendingIds(ref, [](OfflineStorageService& storage) { return storage.expensesSyncStream(); });
}

QCoro::Task<qint64> ImportedCsvBillsCountProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    const qint64 count = co_await ref.service<OfflineStorageService>().getImportedCsvBillsCount();
    co_return count;
}
