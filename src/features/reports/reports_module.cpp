#include "features/reports/reports_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/route_builders.h"
#include "domain/permissions/permission_modules.h"
#include "features/reports/reports_routes.h"
#include "features/reports/services/advanced_reports_service.h"

struct ReportsModule::Services
{
    explicit Services(const ServiceSet& set) : reports(set.get<AppDatabase>(), set.get<ActiveStoreManager>()) {}

    // The hub's and the report pages' queries over a period's bills and orders.
    AdvancedReportsService reports;
};

ReportsModule::ReportsModule() = default;
ReportsModule::~ReportsModule() = default;

void ReportsModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    services.add(std::as_const(m_services->reports));
}

QList<ScreenDescriptor> ReportsModule::screens() const
{
    return {
        {.screen = "AdvancedReportsScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::reports(), "AdvancedReportsScreen")},
         .shell = Shells::store,
         .order = 290,
         .nav = NavEntry{NavEntry::Group::Reports, "analytics", "Advanced Reports", 0},
         .crumb = Crumb{"Reports"}},
        {.screen = "PeakHoursScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::peakHours(), "PeakHoursScreen")},
         .shell = Shells::store,
         .order = 340,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"Peak Hours", Crumb::Match::Below}},
        {.screen = "ItemSalesScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::itemSales(), "ItemSalesScreen")},
         .shell = Shells::store,
         .order = 350,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"Item Sales", Crumb::Match::Below}},
    };
}
