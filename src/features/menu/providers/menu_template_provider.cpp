#include "features/menu/providers/menu_template_provider.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/providers/stream_values.h"
#include "features/menu/services/qr_menu_service.h"
#include "features/permissions/services/module_mutation_guard.h"

QVariant MenuTemplateProvider::variantValue() const
{
    return hasValue() ? QVariant(MenuTemplates::key(value())) : QVariant();
}

SnapshotStream<MenuTemplate> MenuTemplateProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const QString storeId = ref.watch<CurrentHotelIdProvider>().value();
    if (storeId.isEmpty())
        return singleValueStream(MenuTemplate::organic);
    const QrMenuService service(ref.service<AppDatabase>(), ref.service<ActiveStoreManager>(),
                                ref.service<const ModuleMutationGuard>());
    return service.templateStream(storeId);
}
