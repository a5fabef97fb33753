/*
 * Turns each support ticket action into the write operations that carry it out, without running
 * them. An action that adds a message returns the message and the ticket change in one list, for
 * the caller to commit together. The ticket keeps a summary of the conversation: last message,
 * last sender role and one unread counter per side. A message from one side raises the other
 * side's counter and clears its own. Ids come from the caller, and times are server transforms in
 * the form asked for.
 */
#include "core/data/messaging/support_writes.h"

#include <QVariantList>

namespace SupportWrites {

namespace {

// All transforms in this namespace are made here, so the form is applied in one place.
QVariant transform(FieldTransform::Kind kind, QVariant operand, FieldTransform::Form form)
{
    return QVariant::fromValue(FieldTransform{kind, std::move(operand), form});
}

QVariant now(FieldTransform::Form form)
{
    return transform(FieldTransform::Kind::ServerTimestamp, {}, form);
}

// An increment rather than a computed total, so the caller need not read the counter first and
// messages sent at the same time are both counted.
QVariant plusOne(FieldTransform::Form form)
{
    return transform(FieldTransform::Kind::Increment, qint64(1), form);
}

// A message in the thread from the system. It leaves the ticket's last message and unread counters
// alone; callers pair it with their own ticket update.
WriteOperation notice(const QString& ticketId, const QString& messageId, const QString& text, FieldTransform::Form form)
{
    return WriteOperation::set(messagePath(ticketId, messageId),
                               {{"senderId", "system"},
                                {"senderName", "System"},
                                {"senderRole", "system"},
                                {"text", text},
                                {"type", "system"},
                                {"createdAt", now(form)}},
                               {});
}

// Shared by the first message and later ones, so both have the same fields. The attachment and
// read time are stored as null.
QVariantMap storeMessageFields(const Store& store, const QString& text, FieldTransform::Form form)
{
    return {{"senderId", store.id},       {"senderName", store.name}, {"senderRole", "store"},
            {"text", text},               {"attachmentUrl", QVariant()}, {"type", "text"},
            {"createdAt", now(form)},     {"readAt", QVariant()}};
}

}

QString ticketPath(const QString& ticketId)
{
    return QStringLiteral("support_tickets/") + ticketId;
}

QString messagePath(const QString& ticketId, const QString& messageId)
{
    return ticketPath(ticketId) + QStringLiteral("/messages/") + messageId;
}

QList<WriteOperation> createTicket(const QString& ticketId, const QString& messageId, const Store& store,
                                   const QString& subject, const QString& message, const QStringList& tags,
                                   FieldTransform::Form form)
{
    // The document is new, so the counters are plain numbers rather than increments: the opening
    // message is already one unread for the operators and none for the store.
    const QVariantMap ticket{{"storeId", store.id},
                             {"storeName", store.name},
                             {"storeEmail", store.email},
                             {"subject", subject},
                             {"status", "open"},
                             {"priority", "medium"},
                             {"tags", QVariant(tags)},
                             {"assignedAdmin", QVariant()},
                             {"lastMessage", message},
                             {"lastSenderRole", "store"},
                             {"unreadAdmin", qint64(1)},
                             {"unreadStore", qint64(0)},
                             {"createdAt", now(form)},
                             {"updatedAt", now(form)},
                             {"closedAt", QVariant()}};
    return {WriteOperation::set(ticketPath(ticketId), ticket, {}),
            WriteOperation::set(messagePath(ticketId, messageId), storeMessageFields(store, message, form), {})};
}

QList<WriteOperation> storeMessage(const QString& ticketId, const QString& messageId, const Store& store,
                                   const QString& text, const QString& status, FieldTransform::Form form)
{
    // Writing a message also counts as having read the thread, so the store's own counter returns
    // to 0.
    QVariantMap ticket{{"lastMessage", text},
                       {"lastSenderRole", "store"},
                       {"updatedAt", now(form)},
                       {"unreadAdmin", plusOne(form)},
                       {"unreadStore", qint64(0)}};
    // Only "resolved" puts a status into the update. With "closed" or "inProgress" the field is
    // absent and the stored status stays as it is.
    if (status == QLatin1String("resolved"))
        ticket.insert(QStringLiteral("status"), QStringLiteral("open"));
    return {WriteOperation::set(messagePath(ticketId, messageId), storeMessageFields(store, text, form), {}),
            WriteOperation::update(ticketPath(ticketId), ticket)};
}

// Needs no current status, since it overwrites whatever is stored. The unread counters and last
// message are not part of the update.
QList<WriteOperation> closeTicket(const QString& ticketId, const QString& messageId, FieldTransform::Form form)
{
    return {WriteOperation::update(ticketPath(ticketId),
                                   {{"status", "closed"}, {"closedAt", now(form)}, {"updatedAt", now(form)}}),
            notice(ticketId, messageId, QStringLiteral("Ticket closed by store owner."), form)};
}

WriteOperation markRead(const QString& ticketId, bool byStore)
{
    // byStore names the side that has read: true clears unreadStore, false clears unreadAdmin. The
    // other side's counter is untouched.
    return WriteOperation::update(ticketPath(ticketId),
                                  {{byStore ? QStringLiteral("unreadStore") : QStringLiteral("unreadAdmin"), qint64(0)}});
}

QList<WriteOperation> operatorMessage(const QString& ticketId, const QString& messageId, const QString& operatorName,
                                      const QString& text, FieldTransform::Form form)
{
    // The sender id is the fixed "admin" for any operator; only senderName tells them apart.
    const QVariantMap message{{"senderId", "admin"}, {"senderName", operatorName}, {"senderRole", "admin"},
                              {"text", text},        {"type", "text"},             {"createdAt", now(form)}};
    // The mirror image of storeMessage: the store's counter goes up and the operators' returns to
    // 0.
    return {WriteOperation::set(messagePath(ticketId, messageId), message, {}),
            WriteOperation::update(ticketPath(ticketId), {{"lastMessage", text},
                                                          {"lastSenderRole", "admin"},
                                                          {"updatedAt", now(form)},
                                                          {"unreadStore", plusOne(form)},
                                                          {"unreadAdmin", qint64(0)}})};
}

QString statusNotice(const QString& status)
{
    // Any status other than the three tested is labelled "Open", an unknown string included.
    const QString label = status == QLatin1String("inProgress") ? QStringLiteral("In Progress")
                          : status == QLatin1String("resolved") ? QStringLiteral("Resolved")
                          : status == QLatin1String("closed")   ? QStringLiteral("Closed")
                                                                : QStringLiteral("Open");
    return QStringLiteral("Ticket status changed to ") + label + QLatin1Char('.');
}

QList<WriteOperation> statusChange(const QString& ticketId, const QString& messageId, const QString& status,
                                   FieldTransform::Form form)
{
    // The status is stored as given, without a check against the list of statuses, so callers must
    // pass a valid one.
    QVariantMap ticket{{"status", status}, {"updatedAt", now(form)}};
    // Moving from "closed" to "open" writes no closedAt, so the earlier stamp remains beside the
    // new status.
    if (status == QLatin1String("closed"))
        ticket.insert(QStringLiteral("closedAt"), now(form));
    return {WriteOperation::update(ticketPath(ticketId), ticket), notice(ticketId, messageId, statusNotice(status), form)};
}

WriteOperation priorityChange(const QString& ticketId, const QString& priority)
{
    // Changes the one field, with no notice and no updatedAt, which is why no transform form is
    // needed.
    return WriteOperation::update(ticketPath(ticketId), {{"priority", priority}});
}

WriteOperation tagChange(const QString& ticketId, const QString& tag, bool adding, FieldTransform::Form form)
{
    const FieldTransform::Kind kind = adding ? FieldTransform::Kind::ArrayUnion : FieldTransform::Kind::ArrayRemove;
    // The operand is a list even for a single tag, as both array transforms work on a set of
    // elements.
    return WriteOperation::update(ticketPath(ticketId), {{"tags", transform(kind, QVariantList{tag}, form)}});
}

}
