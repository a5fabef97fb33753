/*
 * Builds notification documents as plain maps and write operations, and runs the fan-out that
 * sends them. The builders touch no database; fanOut passes their results to the caller's commit
 * function. The global record is written first, then the user copies batch by batch, then the
 * count that closes the record.
 */
#include "core/data/messaging/notification_writes.h"

#include "core/utils/error_text.h"

#include <QDebug>

namespace NotificationWrites {

namespace {

// The fields shared by the user copy and the global record, so the two formats cannot drift apart.
// "data" is left out altogether when empty.
QVariantMap common(const NotificationContent& content, FieldTransform::Form form)
{
    QVariantMap fields{{QStringLiteral("title"), content.title},
                       {QStringLiteral("body"), content.body},
                       {QStringLiteral("type"), content.type},
                       {QStringLiteral("targetType"), content.targetType},
                       {QStringLiteral("sentBy"), content.sentBy},
                       {QStringLiteral("createdAt"), serverTime(form)}};
    if (!content.data.isEmpty())
        fields.insert(QStringLiteral("data"), content.data);
    return fields;
}

QString globalPath(const QString& globalId)
{
    return QStringLiteral("notifications/") + globalId;
}

}

QString userListPath(const QString& userId)
{
    return QStringLiteral("users/") + userId + QStringLiteral("/notifications");
}

QVariant serverTime(FieldTransform::Form form)
{
    // A placeholder with an empty operand, not a time read on this device.
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}, form});
}

QVariantMap userCopy(const NotificationContent& content, FieldTransform::Form form, const QString& globalId)
{
    QVariantMap copy = common(content, form);
    copy.insert(QStringLiteral("read"), false);
    // Stored as an explicit null, which readMark later replaces together with "read".
    copy.insert(QStringLiteral("readAt"), QVariant());
    if (!globalId.isEmpty())
        copy.insert(QStringLiteral("globalNotificationId"), globalId);
    return copy;
}

QVariantMap globalRecord(const NotificationContent& content, FieldTransform::Form form)
{
    QVariantMap record = common(content, form);
    if (content.targetUserId)
        record.insert(QStringLiteral("targetUserId"), *content.targetUserId);
    return record;
}

QVariantMap readMark(FieldTransform::Form form)
{
    return {{QStringLiteral("read"), true}, {QStringLiteral("readAt"), serverTime(form)}};
}

QList<QList<WriteOperation>> fanOutCommits(const NotificationContent& content, const QString& globalId,
                                           const QStringList& userIds, const std::function<QString()>& newId,
                                           FieldTransform::Form form)
{
    // Built once and reused for each user, so the copies differ only in their path. newId is
    // called once per user.
    const QVariantMap copy = userCopy(content, form, globalId);
    QList<QList<WriteOperation>> commits;
    for (const QString& userId : userIds) {
        // Opens a batch at the start and whenever the last one is full: 1000 users give batches of
        // 450, 450 and 100. isEmpty must be tested first, since last() needs a non-empty list. No
        // users means no batches.
        if (commits.isEmpty() || commits.last().size() == commitSize)
            commits.append(QList<WriteOperation>());
        commits.last().append(WriteOperation::set(userListPath(userId) + QLatin1Char('/') + newId(), copy, {}));
    }
    return commits;
}

WriteOperation recipientCount(const QString& globalId, int count, FieldTransform::Form form,
                              const std::optional<QString>& error)
{
    QVariantMap fields{{QStringLiteral("recipientCount"), qint64(count)}, {QStringLiteral("sentAt"), serverTime(form)}};
    if (error)
        fields.insert(QStringLiteral("error"), *error);
    return WriteOperation::update(globalPath(globalId), fields);
}

QCoro::Task<int> fanOut(Commit commit, NotificationContent content, QString globalId, QStringList userIds,
                        std::function<QString()> newId, FieldTransform::Form form)
{
    const QList<WriteOperation> record{WriteOperation::set(globalPath(globalId), globalRecord(content, form), {})};
    // Outside the try block: if the record itself cannot be written, the failure goes straight to
    // the caller and no copy is attempted.
    co_await commit(record);
    int written = 0;
    std::exception_ptr failure;
    try {
        for (const QList<WriteOperation>& batch : fanOutCommits(content, globalId, userIds, newId, form)) {
            co_await commit(batch);
            // Added only after the commit has returned. With 1000 users and a failure in the
            // second batch, written stays at 450.
            written += int(batch.size());
        }
    } catch (...) {
        // Only stored here, because C++ does not allow co_await inside a catch handler and the
        // error mark below needs one.
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = errorText(failure);
        qDebug().noquote() << QStringLiteral("❌ Failed to send to selected users: ") + text;
        // A failure while marking the record is logged and dropped, so the caller still receives
        // the original one.
        try {
            const QList<WriteOperation> mark{recipientCount(globalId, written, form, text)};
            co_await commit(mark);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("⚠️ Notification: error-path globalRef update failed: ")
                                      + errorText(std::current_exception());
        }
        std::rethrow_exception(failure);
    }
    // Also reached with an empty user list, which leaves a record with a count of 0.
    const QList<WriteOperation> done{recipientCount(globalId, written, form)};
    co_await commit(done);
    co_return written;
}

}
