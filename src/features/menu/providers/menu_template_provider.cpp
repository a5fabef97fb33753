/*
 * Supplies the current store's menu template as a live stream.
 */
#include "features/menu/providers/menu_template_provider.h"

#include "core/data/current_hotel_id_provider.h"
#include "core/providers/stream_values.h"
#include "features/menu/services/qr_menu_service.h"

QVariant MenuTemplateProvider::variantValue() const
{
    // A null variant tells QML that no template has arrived yet.
    return hasValue() ? QVariant(MenuTemplates::key(value())) : QVariant();
}

SnapshotStream<MenuTemplate> MenuTemplateProvider::build(ProviderRef ref)
{
    // Called only to tie this stream to the demo generation, so that it is made again when that
    // changes.
    ref.demoGeneration();
    const QString storeId = ref.watch<CurrentHotelIdProvider>().value();
    if (storeId.isEmpty())
        return singleValueStream(MenuTemplate::organic);
    return ref.service<const QrMenuService>().templateStream(storeId);
}
