#include "features/notifications/notifications_module.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/planned_routes.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "features/notifications/services/notification_firestore_service.h"

NotificationsModule::NotificationsModule() = default;
NotificationsModule::~NotificationsModule() = default;

void NotificationsModule::provide(ServiceSet& services)
{
    m_service = std::make_unique<NotificationFirestoreService>(
        services.get<AppDatabase>(), services.get<const CloudFunctionHelper>(), services.get<Clock>());
    services.add(std::as_const(*m_service));
}

QList<ScreenDescriptor> NotificationsModule::screens() const
{
    using R = RouteEntry;
    return {
        {.screen = "NotificationsScreen",
         .module = QStringLiteral("features.notifications"),
         .routes = {R::plain(PlannedRoutes::notifications(), "NotificationsScreen")},
         .shell = Shells::store,
         .order = 430,
         .crumb = Crumb{"Notifications"}},
    };
}
