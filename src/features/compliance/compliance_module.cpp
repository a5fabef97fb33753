/*
 * Builds the four register services out of the core ones and describes the four screens that show
 * them. A new module holds no services; `provide` makes them in one bundle, keeps that bundle and
 * adds its members to the set it was given. `screens` uses none of this state, so its descriptors
 * are the same before and after `provide`.
 */
#include "features/compliance/compliance_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/route_builders.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/compliance/compliance_routes.h"
#include "features/compliance/services/complaint_service.h"
#include "features/compliance/services/equipment_service.h"
#include "features/compliance/services/event_service.h"
#include "features/compliance/services/license_service.h"
#include "features/permissions/services/module_mutation_guard.h"

// The four services are built from the same four core objects, so the set must hold those before
// `provide` is called.
struct ComplianceModule::Services
{
    explicit Services(const ServiceSet& set)
        : licenses(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(),
                   set.get<const ModuleMutationGuard>()),
          equipment(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(),
                    set.get<const ModuleMutationGuard>()),
          complaints(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(),
                     set.get<const ModuleMutationGuard>()),
          events(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<Clock>(),
                 set.get<const ModuleMutationGuard>())
    {
    }

    LicenseService licenses;
    EquipmentService equipment;
    ComplaintService complaints;
    EventService events;
};

ComplianceModule::ComplianceModule() = default;
// Defined here because destroying `m_services` needs the whole `Services` type, which the header
// only declares.
ComplianceModule::~ComplianceModule() = default;

void ComplianceModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    // Added as const, the type under which the screen models and providers ask for them.
    services.add(std::as_const(m_services->licenses));
    services.add(std::as_const(m_services->equipment));
    services.add(std::as_const(m_services->complaints));
    services.add(std::as_const(m_services->events));
}

namespace {
// The three registers without a navigation entry share this shape. They are put under the events
// permission module, not under ones of their own.
ScreenDescriptor registerScreen(const QString& screen, const QString& path, int order, const QString& crumb)
{
    return {.screen = screen,
            .module = ComplianceRoutes::module,
            .routes = {RouteEntry::quiet(path, screen)},
            .shell = Shells::store,
            .order = order,
            .permissionModule = PermissionModules::events,
            .crumb = Crumb{crumb, Crumb::Match::Below}};
}
}  // namespace

QList<ScreenDescriptor> ComplianceModule::screens() const
{
    // Written out because it differs: it has a navigation entry, sets no permission module here
    // and leaves its crumb's match at the default.
    ScreenDescriptor events{.screen = "EventsScreen",
                            .module = ComplianceRoutes::module,
                            .routes = {RouteEntry::quiet(ComplianceRoutes::events(), "EventsScreen")},
                            .shell = Shells::store,
                            .order = 260,
                            .nav = NavEntry{NavEntry::Group::Hospitality, "event", "Reservation & Events", 2},
                            .crumb = Crumb{"Reservation & Events"}};
    return {
        events,
        registerScreen("LicensesScreen", ComplianceRoutes::licenses(), 380, "Licenses & Permits"),
        registerScreen("EquipmentScreen", ComplianceRoutes::equipment(), 390, "Equipment"),
        registerScreen("ComplaintsScreen", ComplianceRoutes::complaints(), 400, "Complaints"),
    };
}
