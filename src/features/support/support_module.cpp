/*
 * Builds the support services and declares the four support screens with their routes. provide
 * must run once the database, functions helper, auth notifier, deployment settings and clock are
 * in the set, because it looks them up at once. The module owns both services and shares them by
 * reference, so it has to outlive their users.
 */
#include "features/support/support_module.h"

#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/planned_routes.h"
#include "core/routing/route_builders.h"
#include "core/services/cloud_function_helper.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/support/services/support_admin_service.h"
#include "features/support/services/support_service.h"
#include "core/utils/clock.h"

SupportModule::SupportModule() = default;
// Defaulted here, where both service types are complete, as deleting them through unique_ptr
// requires.
SupportModule::~SupportModule() = default;

void SupportModule::provide(ServiceSet& services)
{
    m_service = std::make_unique<SupportService>(services.get<AppDatabase>(), services.get<const CloudFunctionHelper>(),
                                                 services.get<FirebaseAuthNotifier>(),
                                                 services.get<const DeploymentSettings>().demoSupportEmail);
    // Added as const, matching the get<const SupportService>() lookups of the screen models.
    services.add(std::as_const(*m_service));
    m_admin = std::make_unique<SupportAdminService>(services.get<const CloudFunctionHelper>(), services.get<Clock>());
    services.add(std::as_const(*m_admin));
}

QList<ScreenDescriptor> SupportModule::screens() const
{
    using R = RouteEntry;
    const QString module = QStringLiteral("features.support");
    // The ":id" part of a chat route is handed to the screen as ticketId, so "/support/abc" opens
    // the ticket "abc". Designated initializers must follow the order in which the struct declares
    // its fields, so keep that order when adding one.
    return {
        {.screen = "MyTicketsScreen",
         .module = module,
         .routes = {R::plain(PlannedRoutes::support(), "MyTicketsScreen")},
         .shell = Shells::store,
         .order = 440,
         .crumb = Crumb{"Help & Support"}},
        {.screen = "TicketChatScreen",
         .module = module,
         .routes = {R::plain(PlannedRoutes::support() + QStringLiteral("/:id"), "TicketChatScreen",
                             RouteBuilders::withParameter("TicketChatScreen", "id", "ticketId"))},
         .shell = Shells::store,
         .order = 450},
        {.screen = "SupportAdminScreen",
         .module = module,
         .routes = {R::quiet(PlannedRoutes::operatorSupport(), "SupportAdminScreen")},
         .shell = Shells::operatorConsole,
         .order = 100},
        {.screen = "AdminChatScreen",
         .module = module,
         .routes = {R::plain(PlannedRoutes::operatorSupport() + QStringLiteral("/:id"), "AdminChatScreen",
                             RouteBuilders::withParameter("AdminChatScreen", "id", "ticketId"))},
         .order = 220},
    };
}
