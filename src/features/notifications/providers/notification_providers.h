#pragma once
#include "core/providers/provider.h"
#include "features/notifications/models/notification_model.h"

#include <QList>

// The signed-in user's unread count, live; a single 0 with nobody signed in. Made again when
// the user or the demo generation changes, on the database in use then.
class UnreadNotificationCountProvider : public StreamProvider<int>
{
    SnapshotStream<int> build(ProviderRef ref) override;
};

// The signed-in user's 50 newest notifications, live; with nobody signed in it never
// delivers.
class NotificationsStreamProvider : public StreamProvider<QList<NotificationModel>>
{
    SnapshotStream<QList<NotificationModel>> build(ProviderRef ref) override;
};
