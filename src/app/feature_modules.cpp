// The application's feature modules, whose descriptors make up the screen catalogue.
#include "core/modules/screen_catalog.h"

#include "app/app_screens.h"
#include "app/planned_screens.h"
#include "features/admin/admin_module.h"
#include "features/auth/auth_module.h"
#include "features/billing/billing_module.h"
#include "features/hotels/hotels_module.h"
#include "features/khata/khata_module.h"
#include "features/kitchen/kitchen_module.h"
#include "features/menu/menu_module.h"
#include "features/orders/orders_module.h"
#include "features/products/products_module.h"
#include "features/settings/settings_module.h"
#include "features/staff/staff_module.h"
#include "features/tables/tables_module.h"

const QList<ScreenDescriptor>& ScreenCatalog::all()
{
    static const QList<ScreenDescriptor> screens = AppScreens::screens() + AuthModule::screens()
        + HotelsModule::screens() + BillingModule::screens() + KhataModule::screens() + ProductsModule::screens()
        + TablesModule::screens() + MenuModule::screens() + OrdersModule::screens() + KitchenModule::screens()
        + StaffModule::screens() + AdminModule::screens() + SettingsModule::screens() + PlannedScreens::screens();
    return screens;
}
