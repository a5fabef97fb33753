/*
 * Builds the feature's services once from the app's service set, offers them back through that
 * set, and describes the one screen with its route, menu entry and crumb. The database, the clock
 * and the mutation guard must already be in the set when `provide` runs, because the holder's
 * constructor takes them from there.
 */
#include "features/cleanliness/cleanliness_module.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/route_builders.h"
#include "core/utils/clock.h"
#include "features/cleanliness/cleanliness_routes.h"
#include "core/platform/cloud_storage.h"
#include "features/cleanliness/services/capture_folder.h"
#include "features/cleanliness/services/cleanliness_services.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/cleanliness/services/demo_cleanliness_store.h"

struct CleanlinessModule::Services
{
    explicit Services(const ServiceSet& set)
        : demo(set.get<AppDatabase>(), set.get<Clock>()),
          checks(set.get<AppDatabase>(), set.find<CloudStorage>(), set.get<Clock>(), set.get<const ModuleMutationGuard>())
    {
    }

    DemoCleanlinessStore demo;
    CleanlinessServices checks;
    CaptureFolder folder{CaptureFolder::standard()};
};

CleanlinessModule::CleanlinessModule() = default;
// Defined here, where Services is a complete type, because unique_ptr needs that to delete it.
CleanlinessModule::~CleanlinessModule() = default;

void CleanlinessModule::provide(ServiceSet& services)
{
    // A second call would destroy the earlier holder with its three services, so nothing may still
    // be using them by then.
    m_services = std::make_unique<Services>(services);
    services.add(m_services->demo);
    services.add(std::as_const(m_services->folder));
    services.add(std::as_const(m_services->checks));
}

QList<ScreenDescriptor> CleanlinessModule::screens() const
{
    return {{.screen = "CleanlinessScreen",
             .module = CleanlinessRoutes::module,
             .routes = {RouteEntry::quiet(CleanlinessRoutes::checks(), "CleanlinessScreen")},
             .shell = Shells::store,
             .order = 150,
             .nav = NavEntry{NavEntry::Group::Hospitality, "cleaning_services", "Cleanliness Check", 0},
             .crumb = Crumb{"Cleanliness Check", Crumb::Match::Below}}};
}
