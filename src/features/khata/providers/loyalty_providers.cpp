/*
 * Supplies the loyalty pages with live streams, and one single load, read from LoyaltyService.
 * Each build first calls demoGeneration and activeStoreId and drops the results: the calls are
 * there to tie the build to the demo and the store. The two customer builds also watch the
 * settings, which decide between the store's own data and the shared programme's.
 */
#include "features/khata/providers/loyalty_providers.h"

#include "core/data/db/database_error.h"
#include "core/providers/stream_values.h"
#include "features/khata/services/loyalty_service.h"

SnapshotStream<LoyaltySettings> LoyaltySettingsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const LoyaltyService>().settingsStream();
}

SnapshotStream<std::optional<LoyaltyCustomer>> LoyaltyCustomerProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    const QString customerId = ref.key().toString();
    const LoyaltySettingsProvider& settings = ref.watch<LoyaltySettingsProvider>();
    const LoyaltyService& loyalty = ref.service<const LoyaltyService>();
    // Settings still loading count as not shared, so the store's own stream serves until a watched
    // value names a shared programme.
    const bool shared = settings.hasValue() && settings.value().sharedProgramStoreId.has_value();
    if (!shared)
        return loyalty.customerStream(customerId);
    return mapStream<std::optional<LoyaltyCustomer>>(
        loyalty.sharedCustomers(customerId), [](const QList<LoyaltyCustomer>& customers) -> std::optional<LoyaltyCustomer> {
            if (customers.isEmpty())
                return std::nullopt;
            // Two matches raise an error rather than showing the first, which could be the wrong
            // person's points.
            if (customers.size() > 1)
                throw DatabaseError::state(ambiguousCustomer);
            return customers.first();
        });
}

SnapshotStream<QList<LoyaltyCustomer>> LoyaltyCustomersProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    const LoyaltySettingsProvider& settings = ref.watch<LoyaltySettingsProvider>();
    const LoyaltyService& loyalty = ref.service<const LoyaltyService>();
    if (settings.hasValue() && settings.value().sharedProgramStoreId.has_value())
        return loyalty.sharedCustomers();
    return loyalty.customersStream();
}

QCoro::Task<QList<LoyaltyCreditBill>> LoyaltyCreditBillsProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    // A local of the coroutine, so the id lives until the awaited load ends.
    const QString customerId = ref.key().toString();
    co_return co_await ref.service<const LoyaltyService>().creditBills(customerId);
}

SnapshotStream<QList<QVariantMap>> LoyaltyLedgerProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const LoyaltyService>().ledgerStream();
}
