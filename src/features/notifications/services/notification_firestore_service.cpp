/*
 * Reads and writes notifications along two routes: directly on the database for a user's own list,
 * and through cloud functions for the account picker, the send to all and, outside a demo, the
 * sends to chosen users and the history. The coroutines differ in how they fail: some print and
 * finish normally, some print and rethrow, and some let the exception through, and callers rely on
 * which. The two streams map database snapshots to values and stay live. The service keeps only
 * references, so the database, functions and clock must outlive it.
 */
#include "features/notifications/services/notification_firestore_service.h"

#include "core/data/app_database.h"
#include "core/data/db/write_batch.h"
#include "core/data/snapshot_records.h"
#include "core/providers/stream_values.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "domain/functions/function_contract.h"
#include "domain/monitoring/monitoring_wire.h"

#include <QDebug>

namespace {

QString listPath(const QString& userId)
{
    return NotificationWrites::userListPath(userId);
}

void printFailure(const QString& line)
{
    // Call this only from inside a catch block; elsewhere there is no current exception to
    // describe.
    qDebug().noquote() << line + errorText(std::current_exception());
}

QVariantMap sendData(const NotificationModel& notification)
{
    QVariantMap data{{QStringLiteral("title"), notification.title},
                     {QStringLiteral("body"), notification.body},
                     {QStringLiteral("type"), enumName(notification.type)},
                     {QStringLiteral("sentBy"), notification.sentBy}};
    // Without extra data the key is left out altogether rather than sent as an empty value.
    if (notification.data)
        data.insert(QStringLiteral("data"), *notification.data);
    return data;
}

QList<QVariantMap> mapsOf(const QVariant& list)
{
    QList<QVariantMap> maps;
    // An entry that is not a map becomes an empty map instead of being dropped, so the result has
    // as many entries as the list. A missing or non-list value gives no entries.
    for (const QVariant& entry : list.toList())
        maps.append(entry.toMap());
    return maps;
}

QList<QVariantMap> withIds(const QuerySnapshot& snapshot)
{
    QList<QVariantMap> maps;
    for (const DocumentSnapshot& document : snapshot.docs()) {
        QVariantMap fields = document.data().value_or(QVariantMap());
        // Inserted after the stored fields, so the document's own id wins over a field that
        // happens to be called "id".
        fields.insert(QStringLiteral("id"), document.id());
        maps.append(fields);
    }
    return maps;
}

}

NotificationFirestoreService::NotificationFirestoreService(const AppDatabase& database,
                                                           const CloudFunctionHelper& functions, const Clock& clock)
    : m_database(database), m_functions(functions), m_clock(clock)
{
}

// The arguments are taken by value, here and in the other coroutines, because the caller's objects
// may be gone by the time the coroutine resumes after a wait.
QCoro::Task<> NotificationFirestoreService::sendToUser(NotificationModel notification, QString userId) const
{
    try {
        const Database database = m_database.database();
        const QVariantMap copy = NotificationWrites::userCopy(notification.content(), database.engine()->fieldValueForm());
        co_await database.collection(listPath(userId)).add(copy);
    } catch (...) {
        // The exception ends here, so a caller waiting on this cannot tell a failed send from a
        // successful one.
        printFailure(QStringLiteral("❌ Failed to send notification to user: "));
    }
}

QCoro::Task<int> NotificationFirestoreService::sendToSelectedUsers(NotificationModel notification,
                                                                   QStringList userIds) const
{
    // Outside a demo the function does the writing and only its count comes back. Nothing is
    // caught on either route, so a failure reaches the caller without being printed here.
    if (!m_database.isDemo()) {
        QVariantMap data = sendData(notification);
        data.insert(QStringLiteral("userIds"), userIds);
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::sendNotificationToUsers, data);
        // Goes through double before the cast to int. A reply without recipientCount counts as 0
        // and is still reported as sent.
        const int count = int(reply.value(QStringLiteral("recipientCount")).toDouble());
        qDebug().noquote() << QStringLiteral("✅ Notification sent to %1 selected users").arg(count);
        co_return count;
    }
    const Database database = m_database.database();
    // Both lambdas hold their own copy of the database handle, so they do not depend on this
    // service while the fan-out is waiting.
    const NotificationWrites::Commit commit = [database](QList<WriteOperation> writes) {
        return commitWrites(database, std::move(writes));
    };
    const std::function<QString()> newId = [database] {
        return database.collection(QStringLiteral("notifications")).doc().id();
    };
    NotificationContent content = notification.content();
    // newId() is called once here for the id of this send, and the generator itself is passed
    // along too for further ids.
    const int count = co_await NotificationWrites::fanOut(commit, std::move(content), newId(), std::move(userIds), newId,
                                                          database.engine()->fieldValueForm());
    qDebug().noquote() << QStringLiteral("✅ Notification sent to %1 selected users").arg(count);
    co_return count;
}

QCoro::Task<int> NotificationFirestoreService::sendToAllUsers(NotificationModel notification) const
{
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::sendNotificationToAll, sendData(notification));
        const int count = int(reply.value(QStringLiteral("recipientCount")).toDouble());
        qDebug().noquote() << QStringLiteral("✅ Notification sent to %1 users via CF").arg(count);
        co_return count;
    } catch (...) {
        printFailure(QStringLiteral("❌ Failed to send to all users: "));
        // Rethrown so that the sender learns of the failure; returning 0 instead would look like a
        // send that reached nobody.
        throw;
    }
}

QCoro::Task<QList<QVariantMap>> NotificationFirestoreService::getAllUsers() const
{
    try {
        const QVariantMap data{{QStringLiteral("limit"), pickerLimit}};
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::getAllUsers, data);
        co_return mapsOf(reply.value(QStringLiteral("users")));
    } catch (...) {
        printFailure(QStringLiteral("❌ Failed to get all users: "));
    }
    // Reached only after a failure. The picker therefore sees no difference between a failed read
    // and no accounts.
    co_return QList<QVariantMap>();
}

QCoro::Task<QList<QVariantMap>> NotificationFirestoreService::readHistory(int limit) const
{
    // The demo reads the collection itself, newest first, and has to add the ids from the
    // documents; otherwise the records come ready-made from the function.
    if (m_database.isDemo()) {
        const Query query = m_database.database()
                                .collection(QStringLiteral("notifications"))
                                .orderBy(FieldPath(QStringLiteral("createdAt")), true)
                                .limit(limit);
        const QuerySnapshot snapshot = co_await query.get();
        co_return withIds(snapshot);
    }
    const QVariantMap data{{QStringLiteral("limit"), limit}};
    const QVariantMap reply = co_await m_functions.call(CloudFunctions::getNotificationHistory, data);
    // The function sends its times in milliseconds; the records carry timestamps, as in a demo.
    QList<QVariantMap> history;
    // createdAt is converted for each record so that callers can handle both routes alike.
    for (const QVariantMap& record : mapsOf(reply.value(QStringLiteral("notifications"))))
        history.append(MonitoringWire::fromJson(record, {QStringLiteral("createdAt")}));
    co_return history;
}

QCoro::Task<QList<QVariantMap>> NotificationFirestoreService::getNotificationHistory(int limit) const
{
    try {
        // The wait has to happen inside the try: handing back the unfinished task would let its
        // exception pass this handler.
        QList<QVariantMap> history = co_await readHistory(limit);
        co_return history;
    } catch (...) {
        printFailure(QStringLiteral("❌ Failed to get notification history from server: "));
    }
    co_return QList<QVariantMap>();
}

SnapshotStream<QList<NotificationModel>> NotificationFirestoreService::userNotificationsStream(const QString& userId) const
{
    // The lambdas capture the clock rather than this, so the stream can go on mapping after the
    // service is gone, as long as the clock lives.
    const Clock& clock = m_clock;
    const Query query = m_database.database()
                            .collection(listPath(userId))
                            .orderBy(FieldPath(QStringLiteral("createdAt")), true)
                            .limit(listLimit);
    return mapStream<QList<NotificationModel>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        return recordsOf<NotificationModel>(
            snapshot,
            [&clock](const DocumentSnapshot& document) {
                // A document without data is still passed on, as an empty map, under its own id.
                return NotificationModel::fromFirestore(document.id(), document.data().value_or(QVariantMap()), clock);
            },
            UnreadableDocument::Skip);
    });
}

SnapshotStream<int> NotificationFirestoreService::unreadCountStream(const QString& userId) const
{
    // Deliberately without a limit: with 70 unread notifications this gives 70, although the list
    // stream stops at 50. Each count comes from the size of the snapshot, so all the unread
    // documents are part of it.
    const Query query =
        m_database.database().collection(listPath(userId)).where(FieldPath(QStringLiteral("read")), FilterOperator::IsEqualTo, false);
    return mapStream<int>(query.snapshots(), [](const QuerySnapshot& snapshot) { return int(snapshot.size()); });
}

QCoro::Task<> NotificationFirestoreService::markAsRead(QString userId, QString notificationId) const
{
    try {
        const Database database = m_database.database();
        // Only the fields of the read mark are sent, so the title, body and the rest need not be
        // known here.
        co_await database.doc(listPath(userId) + QLatin1Char('/') + notificationId)
            .update(NotificationWrites::readMark(database.engine()->fieldValueForm()));
    } catch (...) {
        printFailure(QStringLiteral("❌ Failed to mark notification as read: "));
    }
}

QCoro::Task<> NotificationFirestoreService::markAllAsRead(QString userId) const
{
    try {
        const Database database = m_database.database();
        // A single read, not a stream: a notification that arrives after this result is not among
        // the writes and stays unread.
        const QuerySnapshot unread = co_await database.collection(listPath(userId))
                                         .where(FieldPath(QStringLiteral("read")), FilterOperator::IsEqualTo, false)
                                         .get();
        // Built once and shared by all the updates, so each document gets the same mark.
        const QVariantMap mark = NotificationWrites::readMark(database.engine()->fieldValueForm());
        QList<WriteOperation> writes;
        for (const DocumentSnapshot& document : unread.docs())
            writes.append(WriteOperation::update(document.reference().path(), mark));
        co_await commitWrites(database, std::move(writes));
    } catch (...) {
        // Swallowed after printing. The notifications stay unread, and the live streams go on
        // showing them so.
        printFailure(QStringLiteral("❌ Failed to mark all as read: "));
    }
}

QCoro::Task<> NotificationFirestoreService::deleteNotification(QString userId, QString notificationId) const
{
    try {
        co_await m_database.database().doc(listPath(userId) + QLatin1Char('/') + notificationId).remove();
    } catch (...) {
        printFailure(QStringLiteral("❌ Failed to delete notification: "));
        // NotificationsScreenModel::remove() has already taken the tile away and restores it only
        // when this exception reaches it; swallowing it would leave the tile hidden while the
        // document still exists.
        throw;
    }
}
