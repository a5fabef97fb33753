/*
 * Builds the table service from the core services, adds it to the shared set, and describes the
 * feature's two screens for routing and navigation. Service and floor handle live together in one
 * private struct, created in provide.
 */
#include "features/tables/tables_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/routing/route_builders.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/tables/providers/table_providers.h"
#include "features/tables/services/table_service.h"
#include "features/tables/tables_routes.h"

struct TablesModule::Services
{
    // The set must already hold the four core services and the provider scope, since all are
    // fetched during construction.
    explicit Services(const ServiceSet& set)
        : tables(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<const ModuleMutationGuard>(), set.get<Clock>()),
          selectedFloor(set.get<ProviderScope>().watch<SelectedFloorProvider>())
    {
    }

    TableService tables;
    // The floor filter, kept for the run.
    ProviderHandle<SelectedFloorProvider> selectedFloor;
};

// Constructor and destructor are defined here because the unique_ptr needs Services as a complete
// type to destroy it.
TablesModule::TablesModule() = default;
TablesModule::~TablesModule() = default;

void TablesModule::provide(ServiceSet& services)
{
    // Must come first, as the next line reads the service out of the new object.
    m_services = std::make_unique<Services>(services);
    services.add(m_services->tables);
}

// Uses nothing made in provide, so it does not depend on that call. Only the tables screen has
// panel and navigation entries; the layout editor names a permission module instead.
QList<ScreenDescriptor> TablesModule::screens() const
{
    return {
        {.screen = "TablesScreen",
         .module = TablesRoutes::module,
         .routes = {RouteEntry::quiet(TablesRoutes::tables(), "TablesScreen")},
         .shell = Shells::store,
         .order = 70,
         .panel = PanelLink{PanelLink::tables, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "table_restaurant", "Tables", 4},
         .crumb = Crumb{"Tables"}},
        {.screen = "TableLayoutEditor",
         .module = TablesRoutes::module,
         .routes = {RouteEntry::plain(TablesRoutes::tableLayout(), "TableLayoutEditor")},
         .shell = Shells::store,
         .order = 100,
         .permissionModule = PermissionModules::tables,
         .crumb = Crumb{"Table Layout"}},
    };
}
