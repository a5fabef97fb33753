/*
 * Works out the ledger's totals and the order of its customers. KhataStatsProvider takes the list
 * from CustomersProvider, adds today's payments and passes both to KhataStats::of;
 * SortedCustomersProvider follows the customer stream itself and sorts each list it delivers. The
 * summing and sorting functions use only their arguments, so they can be called without a
 * provider.
 */
#include "features/khata/providers/khata_stats.h"

#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/providers/stream_values.h"
#include "core/services/demo/demo_data_service.h"
#include "core/utils/clock.h"
#include "features/khata/providers/customers_provider.h"

#include <algorithm>

KhataStats KhataStats::of(const QList<CustomerModel>& customers, double collectedToday)
{
    KhataStats stats;
    stats.collectedToday = collectedToday;
    stats.totalCustomers = int(customers.size());
    for (const CustomerModel& customer : customers) {
        // Only a balance above zero is a debt; credit isn't set off against it. Balances of 500,
        // -200 and 0 give 500 outstanding and one customer with dues, out of three in total.
        if (customer.balance > 0) {
            stats.totalOutstanding += customer.balance;
            ++stats.customersWithDue;
        }
    }
    return stats;
}

// Takes the list by value and sorts that copy. The sorts are stable, so customers that compare
// equal keep the order they came in.
QList<CustomerModel> sortedCustomers(QList<CustomerModel> customers, CustomerSortOption option)
{
    // Never active: last under both time orders.
    const auto latestFirst = [](const CustomerModel& a, const CustomerModel& b) {
        // True only when the first has a time and the second has none. Two without a time compare
        // as equal, which keeps the ordering consistent, as std::stable_sort requires.
        if (!a.lastTransactionAt || !b.lastTransactionAt)
            return a.lastTransactionAt.has_value() && !b.lastTransactionAt.has_value();
        return *b.lastTransactionAt < *a.lastTransactionAt;
    };
    const auto earliestFirst = [](const CustomerModel& a, const CustomerModel& b) {
        if (!a.lastTransactionAt || !b.lastTransactionAt)
            return a.lastTransactionAt.has_value() && !b.lastTransactionAt.has_value();
        return *a.lastTransactionAt < *b.lastTransactionAt;
    };
    switch (option) {
    case CustomerSortOption::highestDebt:
        std::stable_sort(customers.begin(), customers.end(),
                         [](const CustomerModel& a, const CustomerModel& b) { return a.balance > b.balance; });
        break;
    case CustomerSortOption::recentlyActive:
        std::stable_sort(customers.begin(), customers.end(), latestFirst);
        break;
    case CustomerSortOption::alphabetical:
        std::stable_sort(customers.begin(), customers.end(), [](const CustomerModel& a, const CustomerModel& b) {
            // Lower case on both sides, so that "anna" and "Anna" compare as equal.
            return a.name.toLower() < b.name.toLower();
        });
        break;
    case CustomerSortOption::oldestDue:
        std::stable_sort(customers.begin(), customers.end(), earliestFirst);
        break;
    }
    return customers;
}

double paymentsSince(const QList<TransactionModel>& entries, const QDateTime& midnight)
{
    const Timestamp from = Timestamp::fromDateTime(midnight);
    double total = 0;
    for (const TransactionModel& entry : entries) {
        // An entry made exactly at midnight counts. Adjustments are payments by type but are left
        // out: a payment of 300 and an adjustment of 200 give 300.
        if (entry.type == TransactionType::payment && !(entry.createdAt < from) && entry.paymentMode != QStringLiteral("adjustment"))
            total += entry.amount;
    }
    return total;
}

QCoro::Task<KhataStats> KhataStatsProvider::build(ProviderRef ref)
{
    // Read so that the totals are built again when the demo changes.
    ref.demoGeneration();
    const CustomersProvider& list = ref.watch<CustomersProvider>();
    // Passes the list's failure on as this provider's own, so that totals of zero aren't shown for
    // a list that failed.
    if (list.hasError())
        std::rethrow_exception(list.error());
    // Copied before the await below, since the watched list may change while this coroutine is
    // suspended.
    const QList<CustomerModel> customers = list.value();
    if (!ref.service<AppDatabase>().isDemo()) {
        const double collected = co_await ref.service<OfflineStorageService>().getTodayPaymentTotal();
        co_return KhataStats::of(customers, collected);
    }
    // The day starts at midnight in the device's local time zone, not in UTC.
    const QDateTime midnight(ref.service<Clock>().nowDateTime().toLocalTime().date(), QTime(0, 0));
    const DemoDataService& demo = ref.service<DemoDataService>();
    double collected = 0;
    for (const CustomerModel& customer : customers)
        collected += paymentsSince(demo.getCustomerTransactions(customer.id), midnight);
    co_return KhataStats::of(customers, collected);
}

SnapshotStream<QList<CustomerModel>> SortedCustomersProvider::build(ProviderRef ref)
{
    // Watching the chosen order builds the stream again when it changes, so the sorting callback
    // can hold the option as a fixed copy.
    const CustomerSortOption option = ref.watch<CustomerSortProvider>().value();
    return mapStream<QList<CustomerModel>>(CustomersProvider::streamFor(ref), [option](const QList<CustomerModel>& customers) {
        return sortedCustomers(customers, option);
    });
}
