#include "features/support/support_module.h"

#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/planned_routes.h"
#include "core/routing/route_builders.h"
#include "core/services/cloud_function_helper.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/support/services/support_service.h"

SupportModule::SupportModule() = default;
SupportModule::~SupportModule() = default;

void SupportModule::provide(ServiceSet& services)
{
    m_service = std::make_unique<SupportService>(services.get<AppDatabase>(), services.get<const CloudFunctionHelper>(),
                                                 services.get<FirebaseAuthNotifier>(),
                                                 services.get<const DeploymentSettings>().demoSupportEmail);
    services.add(std::as_const(*m_service));
}

QList<ScreenDescriptor> SupportModule::screens() const
{
    using R = RouteEntry;
    const QString module = QStringLiteral("features.support");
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
    };
}
