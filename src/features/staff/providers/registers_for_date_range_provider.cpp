/*
 * Streams the registers of the range of days held in the provider's key.
 */
#include "features/staff/providers/registers_for_date_range_provider.h"

#include "features/staff/services/cash_register_service.h"

SnapshotStream<QList<CashRegisterModel>> RegistersForDateRangeProvider::build(ProviderRef ref)
{
    const QVariantList range = ref.key().toList();
    ref.demoGeneration();
    ref.activeStoreId();
    // Reading by value() gives a null date instead of failing when the key is too short.
    return ref.service<const CashRegisterService>().registersForDateRangeStream(range.value(0).toDate(),
                                                                               range.value(1).toDate());
}
