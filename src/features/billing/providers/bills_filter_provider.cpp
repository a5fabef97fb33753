#include "features/billing/providers/bills_filter_provider.h"

#include "core/data/offline_storage_service.h"
#include "core/providers/stream_values.h"

namespace {

constexpr qint64 secondsPerDay = 86400;

// The stretch the stores are read over: the chosen days up to the midnight after the last,
// included (the narrowing then leaves that midnight out), or all time.
std::pair<Timestamp, Timestamp> readSpan(const std::optional<DateRange>& range)
{
    if (!range)
        return {Timestamp::fromMicroseconds(0), Timestamp::fromDateTime(QDateTime(QDate(9999, 12, 31), QTime(0, 0)))};
    return {Timestamp::fromDateTime(range->start), Timestamp::fromDateTime(range->end.addSecs(secondsPerDay))};
}

// The filter's records: the whole stretch read once, then followed by the store's stream, and
// narrowed. Rebuilt on a new filter, store, user or demo generation.
template <typename Record, typename ReadAll, typename Follow>
SnapshotStream<QList<Record>> filteredList(ProviderRef& ref, ReadAll readAll, Follow follow)
{
    ref.demoGeneration();
    ref.activeStoreId();
    ref.userId();
    const BillsFilter filter = ref.watch<BillsFilterProvider>().value();
    OfflineStorageService& storage = ref.service<OfflineStorageService>();
    const std::pair<Timestamp, Timestamp> span = readSpan(filter.dateRange);
    std::function<QCoro::Task<QList<Record>>()> readSpanOnce = [&storage, span, readAll] {
        return readAll(storage, span.first, span.second);
    };
    return mapStream<QList<Record>>(completeListStream(std::move(readSpanOnce), follow(storage, filter.dateRange)),
                                    [filter](const QList<Record>& records) { return filter.narrow(records); });
}

}  // namespace

BillsFilter BillsFilterProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    return BillsFilter();
}

void BillsFilterProvider::change(BillsFilter::Changes changes)
{
    if (!changes.page)
        changes.page = 1;
    write(value().copyWith(changes));
}

SnapshotStream<QList<BillModel>> FilteredBillsProvider::build(ProviderRef ref)
{
    return filteredList<BillModel>(
        ref, [](OfflineStorageService& storage, Timestamp start, Timestamp end) {
            return storage.bills().getAllBillsBetween(start, end, true);
        },
        [](OfflineStorageService& storage, const std::optional<DateRange>& range) { return storage.billsStream(range); });
}

SnapshotStream<QList<ExpenseModel>> FilteredExpensesProvider::build(ProviderRef ref)
{
    return filteredList<ExpenseModel>(
        ref, [](OfflineStorageService& storage, Timestamp start, Timestamp end) {
            return storage.expenses().getAllExpensesBetween(start, end, true);
        },
        [](OfflineStorageService& storage, const std::optional<DateRange>& range) {
            return storage.expensesStream(range);
        });
}
