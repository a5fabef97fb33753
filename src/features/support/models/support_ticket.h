#pragma once
#include "core/data/db/timestamp.h"
#include "domain/records/enum_traits.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <optional>

enum class TicketStatus { open, inProgress, resolved, closed };

template <>
struct EnumTraits<TicketStatus>
{
    static constexpr const char* typeName = "TicketStatus";
    static constexpr std::array<const char*, 4> names{"open", "inProgress", "resolved", "closed"};
    static constexpr std::array<const char*, 4> labels{"Open", "In Progress", "Resolved", "Closed"};
    static constexpr TicketStatus fallback = TicketStatus::open;
};

enum class TicketPriority { low, medium, high, urgent };

template <>
struct EnumTraits<TicketPriority>
{
    static constexpr const char* typeName = "TicketPriority";
    static constexpr std::array<const char*, 4> names{"low", "medium", "high", "urgent"};
    static constexpr TicketPriority fallback = TicketPriority::medium;
};

// The colour every screen shows a status in.
QColor statusColor(TicketStatus status);
// The bar beside an inbox entry: low grey, medium blue, high orange, urgent red.
QColor priorityColor(TicketPriority priority);

// One support ticket, read leniently: any stored value by its text form, counters of any
// number truncated, a missing status open and a missing priority medium.
struct SupportTicket
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString subject MEMBER subject)
    Q_PROPERTY(QString storeName MEMBER storeName)
    Q_PROPERTY(QString storeEmail MEMBER storeEmail)
    Q_PROPERTY(QString lastMessage MEMBER lastMessage)
    Q_PROPERTY(QString statusName READ statusName)
    Q_PROPERTY(QString statusLabel READ statusLabel)
    Q_PROPERTY(QColor statusColor READ colour)
    Q_PROPERTY(QStringList tags MEMBER tags)
    Q_PROPERTY(int unreadStore MEMBER unreadStore)
    Q_PROPERTY(int unreadAdmin MEMBER unreadAdmin)
    Q_PROPERTY(QString storeId MEMBER storeId)
    Q_PROPERTY(QString priorityName READ priorityName)
    Q_PROPERTY(QColor priorityColor READ priorityColour)
    Q_PROPERTY(QString age MEMBER age)
public:
    QString id;
    QString storeId;
    QString storeName;
    QString storeEmail;
    QString subject;
    TicketStatus status = TicketStatus::open;
    TicketPriority priority = TicketPriority::medium;
    QStringList tags;
    std::optional<QString> assignedAdmin;
    QString lastMessage;
    QString lastSenderRole = QStringLiteral("store");
    int unreadAdmin = 0;
    int unreadStore = 0;
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> updatedAt;
    std::optional<Timestamp> closedAt;
    QString age;   // the list's relative time of updatedAt, set when shown

    QString statusName() const { return enumName(status); }
    QString statusLabel() const { return enumLabel(status); }
    QColor colour() const { return statusColor(status); }
    QString priorityName() const { return enumName(priority); }
    QColor priorityColour() const { return priorityColor(priority); }

    static SupportTicket fromFirestore(const QString& id, const QVariantMap& data);

    friend bool operator==(const SupportTicket&, const SupportTicket&) = default;
};

// The tickets of `status` (all of them for none), in their order, each with its age at `now`.
QList<SupportTicket> ticketsShown(const QList<SupportTicket>& tickets, const QString& status, const Timestamp& now);

// One message of a ticket's conversation.
struct ChatMessage
{
    QString id;
    QString senderId;
    QString senderName;
    QString senderRole = QStringLiteral("store");
    QString text;
    std::optional<QString> attachmentUrl;
    QString type = QStringLiteral("text");
    std::optional<Timestamp> createdAt;
    std::optional<Timestamp> readAt;

    bool isSystem() const { return type == QLatin1String("system"); }
    static ChatMessage fromFirestore(const QString& id, const QVariantMap& data);

    friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};
