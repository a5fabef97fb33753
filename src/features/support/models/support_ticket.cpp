/*
 * Turns loosely typed Firestore maps into tickets and chat messages, and gives statuses and
 * priorities their colours. Both fromFirestore readers go through the same small helpers, so a
 * missing field becomes a default or an empty optional instead of a failed read. The age text is
 * not filled while reading; ticketsShown adds it for a given moment.
 */
#include "features/support/models/support_ticket.h"

#include "core/utils/formatters.h"

namespace {

// A missing key and a stored null both give `missing`; a stored empty text is kept as it is,
// without the fallback.
QString textOf(const QVariantMap& data, const char* key, const QString& missing = {})
{
    const QVariant value = data.value(QLatin1String(key));
    return value.isNull() ? missing : value.toString();
}

std::optional<Timestamp> timeOf(const QVariantMap& data, const char* key)
{
    const QVariant value = data.value(QLatin1String(key));
    // The exact type is required, so a date stored as text or as a number gives no time instead of
    // a converted one.
    if (value.canConvert<Timestamp>() && value.metaType() == QMetaType::fromType<Timestamp>())
        return value.value<Timestamp>();
    return std::nullopt;
}

int counterOf(const QVariantMap& data, const char* key)
{
    bool ok = false;
    // Reading through double accepts 3, 3.9 and the text "3" alike, and the cast cuts each to 3.
    // Anything that is no number counts as 0.
    const double value = data.value(QLatin1String(key)).toDouble(&ok);
    return ok ? int(value) : 0;
}

}

QColor statusColor(TicketStatus status)
{
    switch (status) {
    case TicketStatus::open:
        return QColor(0x21, 0x96, 0xF3);
    case TicketStatus::inProgress:
        return QColor(0xFF, 0x98, 0x00);
    case TicketStatus::resolved:
        return QColor(0x4C, 0xAF, 0x50);
    case TicketStatus::closed:
        return QColor(0x9E, 0x9E, 0x9E);
    }
    // Reached only by a value outside the enum, which gets the grey of a closed ticket.
    return QColor(0x9E, 0x9E, 0x9E);
}

QColor priorityColor(TicketPriority priority)
{
    switch (priority) {
    case TicketPriority::low:
        return QColor(0x9E, 0x9E, 0x9E);
    case TicketPriority::medium:
        return QColor(0x21, 0x96, 0xF3);
    case TicketPriority::high:
        return QColor(0xFF, 0x98, 0x00);
    case TicketPriority::urgent:
        return QColor(0xF4, 0x43, 0x36);
    }
    return QColor(0x21, 0x96, 0xF3);
}

SupportTicket SupportTicket::fromFirestore(const QString& id, const QVariantMap& data)
{
    SupportTicket t;
    t.id = id;
    t.storeId = textOf(data, "storeId");
    t.storeName = textOf(data, "storeName");
    t.storeEmail = textOf(data, "storeEmail");
    t.subject = textOf(data, "subject");
    t.status = enumFromString<TicketStatus>(textOf(data, "status"));
    t.priority = enumFromString<TicketPriority>(textOf(data, "priority"));
    for (const QVariant& tag : data.value(QStringLiteral("tags")).toList())
        t.tags.append(tag.toString());
    // Read apart from textOf so that an absent admin stays nullopt and can be told from a stored
    // empty text.
    const QVariant assigned = data.value(QStringLiteral("assignedAdmin"));
    if (!assigned.isNull())
        t.assignedAdmin = assigned.toString();
    t.lastMessage = textOf(data, "lastMessage");
    t.lastSenderRole = textOf(data, "lastSenderRole", QStringLiteral("store"));
    t.unreadAdmin = counterOf(data, "unreadAdmin");
    t.unreadStore = counterOf(data, "unreadStore");
    t.createdAt = timeOf(data, "createdAt");
    t.updatedAt = timeOf(data, "updatedAt");
    t.closedAt = timeOf(data, "closedAt");
    return t;
}

ChatMessage ChatMessage::fromFirestore(const QString& id, const QVariantMap& data)
{
    ChatMessage m;
    m.id = id;
    m.senderId = textOf(data, "senderId");
    m.senderName = textOf(data, "senderName");
    m.senderRole = textOf(data, "senderRole", QStringLiteral("store"));
    m.text = textOf(data, "text");
    const QVariant attachment = data.value(QStringLiteral("attachmentUrl"));
    if (!attachment.isNull())
        m.attachmentUrl = attachment.toString();
    m.type = textOf(data, "type", QStringLiteral("text"));
    m.createdAt = timeOf(data, "createdAt");
    m.readAt = timeOf(data, "readAt");
    return m;
}

QList<SupportTicket> ticketsShown(const QList<SupportTicket>& tickets, const QString& status, const Timestamp& now)
{
    QList<SupportTicket> shown;
    // Each ticket is copied by value, so the age is written to the copy and the caller's list
    // keeps its own.
    for (SupportTicket ticket : tickets) {
        // Compares with the stored name, so the filter is "inProgress" and not the label "In
        // Progress".
        if (!status.isEmpty() && ticket.statusName() != status)
            continue;
        ticket.age = ticket.updatedAt ? Formatters::relativeTime(*ticket.updatedAt, now) : QString();
        shown.append(ticket);
    }
    return shown;
}
