/*
 * Connects the cash register streams to providers, passing the provider's key as the person's id
 * where one is needed.
 */
#include "features/staff/providers/register_providers.h"

#include "features/staff/services/cash_register_service.h"

namespace {
const CashRegisterService& serviceFor(ProviderRef& ref)
{
    // The results are unused; the calls tie the stream to the demo and the store, so a change of
    // either rebuilds it.
    ref.demoGeneration();
    ref.activeStoreId();
    return ref.service<const CashRegisterService>();
}
}  // namespace

SnapshotStream<std::optional<CashRegisterModel>> StaffTodayRegisterProvider::build(ProviderRef ref)
{
    return serviceFor(ref).staffTodayRegisterStream(ref.key().toString());
}

SnapshotStream<QList<CashRegisterModel>> StaffRegisterHistoryProvider::build(ProviderRef ref)
{
    return serviceFor(ref).staffRegisterHistoryStream(ref.key().toString());
}

SnapshotStream<QList<CashRegisterModel>> RegisterHistoryProvider::build(ProviderRef ref)
{
    return serviceFor(ref).registerHistoryStream();
}
