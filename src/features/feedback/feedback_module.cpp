/*
 * Creates the feedback service from the core services, offers it to the rest of the program and
 * describes the two feedback pages. The core services must already be in the set when provide()
 * runs, since it fetches them at once. The module owns the service, so it has to outlive whatever
 * uses it.
 */
#include "features/feedback/feedback_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/feedback/feedback_routes.h"
#include "features/feedback/services/feedback_service.h"

// Constructor and destructor are defined here because the header only forward-declares
// FeedbackService, and the unique_ptr needs the complete type to delete it.
FeedbackModule::FeedbackModule() = default;
FeedbackModule::~FeedbackModule() = default;

void FeedbackModule::provide(ServiceSet& services)
{
    m_service = std::make_unique<FeedbackService>(services.get<AppDatabase>(), services.get<ActiveStoreManager>(),
                                                  services.get<Clock>());
    // Added as const, which is the type the feedback providers ask for.
    services.add(std::as_const(*m_service));
}

QList<ScreenDescriptor> FeedbackModule::screens() const
{
    using Group = NavEntry::Group;
    // Only the dashboard names a permission module and a navigation entry; the first page has
    // neither.
    return {
        {.screen = "FeedbackScreen",
         .module = FeedbackRoutes::module,
         .routes = {RouteEntry::quiet(FeedbackRoutes::feedback(), "FeedbackScreen")},
         .shell = Shells::store,
         .order = 270,
         .crumb = Crumb{"QR Feedback"}},
        {.screen = "FeedbackDashboardScreen",
         .module = FeedbackRoutes::module,
         .routes = {RouteEntry::quiet(FeedbackRoutes::dashboard(), "FeedbackDashboardScreen")},
         .shell = Shells::store,
         .order = 280,
         .permissionModule = PermissionModules::feedback,
         .nav = NavEntry{Group::Hospitality, "rate_review", "QR Feedback", 3}},
    };
}
