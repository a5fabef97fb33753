/*
 * Builds the reports query service from the core services and describes the reports screens to the
 * app. provide creates the service and hands the set a reference to it, while the module keeps
 * ownership, so the module has to outlive those who use that reference. screens reads no member,
 * so it gives the same list whether or not provide has run.
 */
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
    // The database and the store manager are fetched as soon as this object is built, so both have
    // to be in the set before provide is called.
    explicit Services(const ServiceSet& set) : reports(set.get<AppDatabase>(), set.get<ActiveStoreManager>()) {}

    // The hub's and the report pages' queries over a period's bills and orders.
    AdvancedReportsService reports;
};

// The constructor and destructor are defined here because the header only declares Services.
// unique_ptr needs the complete type to delete it, so defaulting them in the header would not
// compile for its users.
ReportsModule::ReportsModule() = default;
ReportsModule::~ReportsModule() = default;

void ReportsModule::provide(ServiceSet& services)
{
    // Meant to run once per module: a further call destroys the service whose reference was handed
    // out before.
    m_services = std::make_unique<Services>(services);
    services.add(std::as_const(m_services->reports));
}

QList<ScreenDescriptor> ReportsModule::screens() const
{
    // The designated initializers have to follow the order in which ScreenDescriptor declares its
    // fields, and fields left out keep their defaults. The dashboard and the hub have a navigation
    // entry. The seven pages under the hub have none; they carry the reports permission module and
    // a crumb matched with Below instead. A new report page should follow the pattern of those
    // seven and take an order value of its own.
    return {
        {.screen = "DashboardWebScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::dashboard(), "DashboardWebScreen")},
         .shell = Shells::store,
         .order = 40,
         .panel = PanelLink{PanelLink::dashboard, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "dashboard", "Dashboard", 2},
         .ownTitleBar = true},
        {.screen = "AdvancedReportsScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::reports(), "AdvancedReportsScreen")},
         .shell = Shells::store,
         .order = 290,
         .nav = NavEntry{NavEntry::Group::Reports, "analytics", "Advanced Reports", 0},
         .crumb = Crumb{"Reports"}},
        {.screen = "MenuPerformanceScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::menuPerformance(), "MenuPerformanceScreen")},
         .shell = Shells::store,
         .order = 310,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"Menu Performance", Crumb::Match::Below}},
        {.screen = "WeeklyReportScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::weekly(), "WeeklyReportScreen")},
         .shell = Shells::store,
         .order = 320,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"Weekly Revenue", Crumb::Match::Below}},
        {.screen = "PnlReportScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::pnl(), "PnlReportScreen")},
         .shell = Shells::store,
         .order = 330,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"Profit & Loss", Crumb::Match::Below}},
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
        {.screen = "ComparativeScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::comparative(), "ComparativeScreen")},
         .shell = Shells::store,
         .order = 360,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"Week Comparison", Crumb::Match::Below}},
        {.screen = "FeedbackReportScreen",
         .module = ReportsRoutes::module,
         .routes = {RouteEntry::quiet(ReportsRoutes::feedback(), "FeedbackReportScreen")},
         .shell = Shells::store,
         .order = 370,
         .permissionModule = PermissionModules::reports,
         .crumb = Crumb{"Feedback Report", Crumb::Match::Below}},
    };
}
