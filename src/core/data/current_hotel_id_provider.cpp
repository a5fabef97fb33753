#include "core/data/current_hotel_id_provider.h"

#include "app/app_context.h"
#include "core/platform/key_value_store.h"

#include <QTimer>

void CurrentHotelIdProvider::set(ProviderScope& scope, const QString& storeId)
{
    if (CurrentHotelIdProvider* live = scope.find<CurrentHotelIdProvider>())
        live->choose(storeId);
}

QString CurrentHotelIdProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    AppContext& context = ref.context();
    if (context.database().isDemo())
        return QString::fromLatin1(ActiveStoreManager::demoStoreId);
    const KeyValueStore* preferences = context.offlineStorage().preferences();
    const QString stored = preferences ? preferences->string(QString::fromLatin1(lastHotelKey)).value_or(QString()) : QString();
    if (stored.isEmpty())
        return {};
    context.activeStore().setChosenStoreId(stored);
    // The scope's keys change after this build, not inside it.
    QTimer::singleShot(0, &context, [&context] { context.syncScopeKeys(); });
    return stored;
}
