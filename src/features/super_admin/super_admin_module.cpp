/*
 * Creates the operator console's two services, offers them to the rest of the program through the
 * ServiceSet, and describes the console's screens with their routes. provide builds the services
 * from entries already in the set, so the function helper, deployment settings and clock must be
 * there first. Screen models such as UsersListScreenModel then fetch the services from the same
 * set.
 */
#include "features/super_admin/super_admin_module.h"

#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "core/routing/planned_routes.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "features/super_admin/services/admin_firestore_service.h"
#include "features/super_admin/services/monitoring_service.h"
#include "features/super_admin/super_admin_routes.h"

using R = RouteEntry;

struct SuperAdminModule::Services
{
    explicit Services(const ServiceSet& set)
        : admin(set.get<const CloudFunctionHelper>(), set.get<const DeploymentSettings>()),
          monitoring(set.get<const CloudFunctionHelper>(), set.get<Clock>())
    {
    }

    AdminFirestoreService admin;
    MonitoringService monitoring;
};

SuperAdminModule::SuperAdminModule() = default;
// Defaulted here, where Services is a complete type, as a std::unique_ptr needs in order to delete
// it.
SuperAdminModule::~SuperAdminModule() = default;

void SuperAdminModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    // Offered as const, which matches the `const AdminFirestoreService` that UsersListScreenModel
    // asks for.
    services.add(std::as_const(m_services->admin));
    services.add(std::as_const(m_services->monitoring));
}

QList<ScreenDescriptor> SuperAdminModule::screens() const
{
    // Fills in what the pages share; `build` stays empty for pages that take nothing from the
    // route.
    const auto page = [](int order, const QString& path, const QString& screen, R::Builder build = {}) {
        return ScreenDescriptor{.screen = screen,
                                .module = SuperAdminRoutes::module,
                                .routes = {R::quiet(path, screen, std::move(build))},
                                .shell = Shells::operatorConsole,
                                .order = order};
    };
    // Only the detail page has a builder: it hands the route's "id" to the screen as "accountId",
    // so "/super-admin/users/abc" opens the account "abc".
    return {
        page(10, SuperAdminRoutes::dashboard(), "SuperAdminDashboardScreen"),
        page(20, SuperAdminRoutes::users(), "UsersListScreen"),
        page(30, SuperAdminRoutes::userDetailPattern(), "UserDetailScreen",
             [](const RouteState& s) { return RouteScreen{"UserDetailScreen", {{"accountId", s.parameter("id")}}}; }),
        page(40, PlannedRoutes::operatorAnalytics(), "AnalyticsScreen"),
        page(50, PlannedRoutes::operatorErrors(), "ErrorsScreen"),
        page(60, PlannedRoutes::operatorPerformance(), "PerformanceScreen"),
        page(70, PlannedRoutes::operatorUserCosts(), "UserCostsScreen"),
        page(80, SuperAdminRoutes::manageAdmins(), "ManageAdminsScreen"),
        page(110, PlannedRoutes::operatorNps(), "NpsScreen"),
    };
}
