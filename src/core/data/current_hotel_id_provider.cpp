#include "core/data/current_hotel_id_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/platform/key_value_store.h"
#include "core/providers/provider_scope.h"

#include <QTimer>

void CurrentHotelIdProvider::set(ProviderScope& scope, const QString& storeId)
{
    if (CurrentHotelIdProvider* live = scope.find<CurrentHotelIdProvider>())
        live->choose(storeId);
}

QString CurrentHotelIdProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    if (ref.service<AppDatabase>().isDemo())
        return QString::fromLatin1(ActiveStoreManager::demoStoreId);
    const KeyValueStore* preferences = ref.service<OfflineStorageService>().preferences();
    const QString stored = preferences ? preferences->string(QString::fromLatin1(lastHotelKey)).value_or(QString()) : QString();
    // The store last opened in a demo is not one to go back to outside it.
    if (stored.isEmpty() || stored == QLatin1String(ActiveStoreManager::demoStoreId))
        return {};
    ref.service<ActiveStoreManager>().setChosenStoreId(stored);
    // The scope's keys change after this build, not inside it.
    ProviderScope& scope = ref.service<ProviderScope>();
    QTimer::singleShot(0, &scope, [&scope] { scope.refreshKeys(); });
    return stored;
}
