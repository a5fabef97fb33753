/*
 * Builds the notification services, shares two of them through the service set and ties them to
 * the auth session. The session callbacks start and stop the desktop listener and register and
 * remove the push token for a user id. The database, cloud functions, clock, key-value store and
 * auth notifier are taken from the set, so they belong in it before provide runs. The push token
 * service stays private to the module and is reached through the callbacks.
 */
#include "features/notifications/notifications_module.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/planned_routes.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "core/async/unobserved.h"
#include "core/platform/desktop_notifications.h"
#include "core/platform/key_value_store.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/notifications/services/fcm_token_service.h"
#include "features/notifications/services/notification_firestore_service.h"
#include "features/notifications/services/windows_notification_service.h"

// Constructor and destructor are defined here because the header only forward-declares the three
// service classes, and unique_ptr needs their full types to delete them.
NotificationsModule::NotificationsModule() = default;
NotificationsModule::~NotificationsModule() = default;

void NotificationsModule::provide(ServiceSet& services)
{
    m_service = std::make_unique<NotificationFirestoreService>(
        services.get<AppDatabase>(), services.get<const CloudFunctionHelper>(), services.get<Clock>());
    services.add(std::as_const(*m_service));
    const AppDatabase& database = services.get<AppDatabase>();
    m_desktop = std::make_unique<WindowsNotificationService>(database, services.get<KeyValueStore>(),
                                                             services.find<DesktopNotifications>());
    services.add(*m_desktop);
    m_pushToken = std::make_unique<FCMTokenService>(database);
    // The callbacks hold plain pointers to objects this module owns, so the module must live for
    // as long as the notifier can still call them.
    WindowsNotificationService* desktop = m_desktop.get();
    const FCMTokenService* pushToken = m_pushToken.get();
    FirebaseAuthNotifier::SessionServices session;
    session.startNotifications = [desktop](const QString& uid) { desktop->startListening(uid); };
    session.stopNotifications = [desktop] { desktop->stopListening(); };
    // Registration is started without handing anything back, while the removal below returns its
    // result to the caller.
    session.registerPushToken = [pushToken](const QString& uid) { startUnobserved(pushToken->initAndSaveToken(uid)); };
    session.removePushToken = [pushToken](const QString& uid) { return pushToken->removeToken(uid); };
    services.get<FirebaseAuthNotifier>().addSessionServices(session);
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
        {.screen = "NotificationsAdminScreen",
         .module = QStringLiteral("features.notifications"),
         .routes = {R::quiet(PlannedRoutes::operatorNotifications(), "NotificationsAdminScreen")},
         .shell = Shells::operatorConsole,
         .order = 90},
    };
}
