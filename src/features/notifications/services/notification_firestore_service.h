#pragma once
#include "core/data/db/snapshot_stream.h"
#include "features/notifications/models/notification_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class AppDatabase;
class CloudFunctionHelper;
class Clock;

// The one writer of notifications. A user's own list is read and changed on the database in
// use; the composed sends, the account picker and the history are the operator functions
// live, since no client writes another user's list (during a demo the sends to chosen
// accounts and the history work on the demo database, a send to all is refused).
class NotificationFirestoreService
{
public:
    static constexpr int listLimit = 50;
    static constexpr int pickerLimit = 100;
    static constexpr int historyLimit = 3;

    NotificationFirestoreService(const AppDatabase& database, const CloudFunctionHelper& functions, const Clock& clock);

    // Never fails: a failure is printed.
    QCoro::Task<> sendToUser(NotificationModel notification, QString userId) const;
    // The copies written; failures are passed on.
    QCoro::Task<int> sendToSelectedUsers(NotificationModel notification, QStringList userIds) const;
    QCoro::Task<int> sendToAllUsers(NotificationModel notification) const;
    // Up to 100 store accounts, each its fields and "id"; empty when they cannot be read.
    QCoro::Task<QList<QVariantMap>> getAllUsers() const;
    // The newest global records, each its fields (times as timestamps) and "id"; empty when they
    // cannot be read.
    QCoro::Task<QList<QVariantMap>> getNotificationHistory(int limit = historyLimit) const;
    // The same, a failure passed on.
    QCoro::Task<QList<QVariantMap>> readHistory(int limit) const;

    // The user's 50 newest, newest first; a document that cannot be read is left out.
    SnapshotStream<QList<NotificationModel>> userNotificationsStream(const QString& userId) const;
    // Every unread notification of the user, beyond the 50 too.
    SnapshotStream<int> unreadCountStream(const QString& userId) const;

    // Never fail: a failure is printed.
    QCoro::Task<> markAsRead(QString userId, QString notificationId) const;
    QCoro::Task<> markAllAsRead(QString userId) const;
    // A failure is printed and passed on, so that the list can put the tile back.
    QCoro::Task<> deleteNotification(QString userId, QString notificationId) const;

private:
    const AppDatabase& m_database;
    const CloudFunctionHelper& m_functions;
    const Clock& m_clock;
};
