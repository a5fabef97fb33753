#pragma once
#include "core/data/db/field_transform.h"
#include "core/data/db/write_operation.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// What a notification says, as both formats store it.
struct NotificationContent
{
    QString title;
    QString body;
    QString type = QStringLiteral("system");        // a NotificationType name
    QString targetType = QStringLiteral("user");    // "all" or "user"
    QString sentBy = QStringLiteral("system");
    std::optional<QString> targetUserId = std::nullopt;
    QVariantMap data = {};                          // empty: none stored
};

// The notification documents and the fan-out of a global record into per-user copies, built
// once for the demo database and the store of record alike; every transform is made in the
// form of the database it goes to.
namespace NotificationWrites {

inline constexpr int commitSize = 450;
inline constexpr int titleLimit = 100;
inline constexpr int messageLimit = 2000;

QString userListPath(const QString& userId);
QVariant serverTime(FieldTransform::Form form);

// Format 1: users/{userId}/notifications/{id}; "globalNotificationId" only when given.
QVariantMap userCopy(const NotificationContent& content, FieldTransform::Form form, const QString& globalId = {});
// Format 2 at creation: notifications/{globalId}.
QVariantMap globalRecord(const NotificationContent& content, FieldTransform::Form form);
// "read" true and "readAt" the server's time.
QVariantMap readMark(FieldTransform::Form form);

// The copies of `content` for each user, in list order, in commits of at most commitSize.
QList<QList<WriteOperation>> fanOutCommits(const NotificationContent& content, const QString& globalId,
                                           const QStringList& userIds, const std::function<QString()>& newId,
                                           FieldTransform::Form form);
// The record's count once the copies are written; with an error, the copies that were.
WriteOperation recipientCount(const QString& globalId, int count, FieldTransform::Form form,
                              const std::optional<QString>& error = std::nullopt);

// Runs a fan-out through `commit` (one call per commit, one after the other): the global record,
// the copies, then the count. When a commit fails, the record is given the copies committed
// before it and the error, and the failure is passed on. Returns the copies written.
using Commit = std::function<QCoro::Task<>(QList<WriteOperation>)>;
QCoro::Task<int> fanOut(Commit commit, NotificationContent content, QString globalId, QStringList userIds,
                        std::function<QString()> newId, FieldTransform::Form form);

}
