/*
 * Refreshes the customer list, the figures and the sorted list, in that order, once a bill names a
 * customer.
 */
#include "features/khata/providers/ledger_reloads.h"

#include "features/khata/providers/customers_provider.h"
#include "features/khata/providers/khata_stats.h"

void reloadLedgerAfterSale(ProviderScope& scope, const BillModel& bill)
{
    // An unset id and an empty one both count as no customer.
    if (bill.customerId.value_or(QString()).isEmpty())
        return;
    if (CustomersProvider* customers = scope.find<CustomersProvider>())
        customers->refresh();
    if (KhataStatsProvider* stats = scope.find<KhataStatsProvider>())
        stats->refresh();
    if (SortedCustomersProvider* sorted = scope.find<SortedCustomersProvider>())
        sorted->refresh();
}
