/*
 * Picks the source of the attendance settings: a single default value or the live document of the
 * chosen store.
 */
#include "features/settings/providers/attendance_settings_provider.h"

#include "core/data/app_database.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/modules/service_set.h"
#include "core/providers/stream_values.h"
#include "features/settings/services/attendance_settings_service.h"

SnapshotStream<AttendanceSettingsModel> AttendanceSettingsProvider::build(ProviderRef ref)
{
    // Read ahead of the early returns, so that the streams holding only the defaults are also
    // replaced when the demo state changes.
    ref.demoGeneration();
    if (ref.service<AppDatabase>().isDemo())
        return singleValueStream(AttendanceSettingsModel());
    const QString storeId = ref.watch<CurrentHotelIdProvider>().value();
    if (storeId.isEmpty())
        return singleValueStream(AttendanceSettingsModel());
    return ref.service<const AttendanceSettingsService>().stream(storeId);
}
