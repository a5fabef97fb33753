#include "features/menu/menu_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/route_builders.h"
#include "features/menu/menu_routes.h"
#include "features/menu/services/qr_menu_service.h"
#include "features/permissions/services/module_mutation_guard.h"

struct MenuModule::Services
{
    explicit Services(const ServiceSet& set)
        : menu(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>())
    {
    }

    QrMenuService menu;
};

MenuModule::MenuModule() = default;
MenuModule::~MenuModule() = default;

void MenuModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    services.add(std::as_const(m_services->menu));
}

QList<ScreenDescriptor> MenuModule::screens() const
{
    return {
        {.screen = "QrMenuScreen",
         .module = MenuRoutes::module,
         .routes = {RouteEntry::quiet(MenuRoutes::qrMenu(), "QrMenuScreen")},
         .shell = Shells::store,
         .order = 60,
         .nav = NavEntry{NavEntry::Group::Till, "qr_code_2", "QR Menu", 1},
         .crumb = Crumb{"QR Menu", Crumb::Match::Below}},
    };
}
