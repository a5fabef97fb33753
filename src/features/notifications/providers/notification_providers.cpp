#include "features/notifications/providers/notification_providers.h"

#include "core/providers/stream_values.h"
#include "features/notifications/services/notification_firestore_service.h"

SnapshotStream<int> UnreadNotificationCountProvider::build(ProviderRef ref)
{
    // Read ahead of the early return, so that the signed-out stream depends on the demo generation
    // too.
    ref.demoGeneration();
    const QString userId = ref.userId();
    if (userId.isEmpty())
        return singleValueStream(0);
    return ref.service<const NotificationFirestoreService>().unreadCountStream(userId);
}

SnapshotStream<QList<NotificationModel>> NotificationsStreamProvider::build(ProviderRef ref)
{
    ref.demoGeneration();
    const QString userId = ref.userId();
    // Closing without a value keeps a signed-out listener from receiving an empty list.
    if (userId.isEmpty())
        return SnapshotStream<QList<NotificationModel>>(
            [](const std::shared_ptr<StreamChannel<QList<NotificationModel>>>& channel) { channel->close(); });
    return ref.service<const NotificationFirestoreService>().userNotificationsStream(userId);
}
