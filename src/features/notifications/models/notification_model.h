#pragma once
#include "core/data/db/timestamp.h"
#include "core/data/messaging/notification_writes.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>

enum class NotificationType { announcement, alert, reminder, system };

template <>
struct EnumTraits<NotificationType>
{
    static constexpr const char* typeName = "NotificationType";
    static constexpr std::array<const char*, 4> names{"announcement", "alert", "reminder", "system"};
    static constexpr NotificationType fallback = NotificationType::system;
};

enum class NotificationTargetType { all, user };

template <>
struct EnumTraits<NotificationTargetType>
{
    static constexpr const char* typeName = "NotificationTargetType";
    static constexpr std::array<const char*, 2> names{"all", "user"};
    static constexpr NotificationTargetType fallback = NotificationTargetType::all;
};

// One notification of a user's list, or one being composed (no id yet).
struct NotificationModel
{
    QString id;
    QString title;
    QString body;
    NotificationType type = NotificationType::system;
    NotificationTargetType targetType = NotificationTargetType::all;
    std::optional<QString> targetUserId;
    Timestamp createdAt;
    QString sentBy = QStringLiteral("system");
    std::optional<QVariantMap> data;
    bool read = false;

    // A per-user copy: a missing kind or audience (or one of another kind) reads as system and
    // all, a missing time (a server time not filled in yet) as now; text of another kind fails.
    static ReadResult<NotificationModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                       const Clock& clock);
    // What the stored formats carry of it.
    NotificationContent content() const;

    friend bool operator==(const NotificationModel&, const NotificationModel&) = default;
};
