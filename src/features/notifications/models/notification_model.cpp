/*
 * Turns a stored notification document into a typed record, and a record into the content that
 * gets written. Reading asks one DocumentReader for field after field, and its finish call, made
 * last, turns the filled record into the result.
 */
#include "features/notifications/models/notification_model.h"

#include "domain/records/document_reader.h"

ReadResult<NotificationModel> NotificationModel::fromFirestore(const QString& id, const QVariantMap& data,
                                                               const Clock& clock)
{
    DocumentReader r(data, clock);
    NotificationModel n;
    n.id = id;
    n.title = r.text(QStringLiteral("title"));
    n.body = r.text(QStringLiteral("body"));
    n.type = r.lenientEnumeration(QStringLiteral("type"), NotificationType::system);
    n.targetType = r.lenientEnumeration(QStringLiteral("targetType"), NotificationTargetType::all);
    n.targetUserId = r.optionalText(QStringLiteral("targetUserId"));
    n.createdAt = r.timestamp(QStringLiteral("createdAt"));
    n.sentBy = r.text(QStringLiteral("sentBy"), QStringLiteral("system"));
    n.data = r.optionalMap(QStringLiteral("data"));
    n.read = r.boolean(QStringLiteral("read"), false);
    return r.finish(std::move(n));
}

NotificationContent NotificationModel::content() const
{
    // A record without a data map gives an empty map here, so the content no longer tells the two
    // apart.
    return {title, body, enumName(type), enumName(targetType), sentBy, targetUserId, data.value_or(QVariantMap())};
}
