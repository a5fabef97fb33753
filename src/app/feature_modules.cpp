#include "app/feature_modules.h"

#include "app/app_screens.h"
#include "app/planned_screens.h"
#include "features/admin/admin_module.h"
#include "features/auth/auth_module.h"
#include "features/billing/billing_module.h"
#include "features/hotels/hotels_module.h"
#include "features/khata/khata_module.h"
#include "features/kitchen/kitchen_module.h"
#include "features/menu/menu_module.h"
#include "features/onboarding/onboarding_module.h"
#include "features/orders/orders_module.h"
#include "features/permissions/permissions_module.h"
#include "features/products/products_module.h"
#include "features/settings/settings_module.h"
#include "features/staff/staff_module.h"
#include "features/tables/tables_module.h"

std::vector<std::unique_ptr<FeatureModule>> FeatureModules::make()
{
    std::vector<std::unique_ptr<FeatureModule>> modules;
    modules.push_back(std::make_unique<PermissionsModule>());
    modules.push_back(std::make_unique<OnboardingModule>());
    modules.push_back(std::make_unique<AuthModule>());
    modules.push_back(std::make_unique<HotelsModule>());
    modules.push_back(std::make_unique<KhataModule>());
    modules.push_back(std::make_unique<ProductsModule>());
    modules.push_back(std::make_unique<BillingModule>());
    modules.push_back(std::make_unique<TablesModule>());
    modules.push_back(std::make_unique<MenuModule>());
    modules.push_back(std::make_unique<OrdersModule>());
    modules.push_back(std::make_unique<KitchenModule>());
    modules.push_back(std::make_unique<StaffModule>());
    modules.push_back(std::make_unique<AdminModule>());
    modules.push_back(std::make_unique<SettingsModule>());
    return modules;
}

const QList<ScreenDescriptor>& FeatureModules::screens()
{
    static const QList<ScreenDescriptor> screens = [] {
        QList<ScreenDescriptor> list = AppScreens::screens();
        for (const std::unique_ptr<FeatureModule>& module : FeatureModules::make())
            list += module->screens();
        return list + PlannedScreens::screens();
    }();
    return screens;
}
