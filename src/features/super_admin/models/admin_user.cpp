/*
 * Turns loosely typed wire maps into account and statistics values, then derives ages and counts
 * from them. The two helpers at the top decide what counts as present, and the fromWire functions
 * choose what replaces an absent value. Whatever depends on the present moment takes `now` as a
 * parameter, so a result follows from its inputs alone.
 */
#include "features/super_admin/models/admin_user.h"

namespace {

// Text counts only when the wire value really is a string: a number is dropped, not converted. An
// empty string is still present, so it replaces a default.
std::optional<QString> optionalText(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> optionalTime(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

}

UserActivity UserActivity::fromMap(const QVariantMap& map)
{
    return {optionalTime(map, "lastActiveAt"), optionalText(map, "appVersion"), optionalText(map, "platform")};
}

QString UserActivity::lastActiveAgo(const QDateTime& now) const
{
    // Each unit is the previous one divided and truncated, so 119 minutes reads "1h ago" and 13
    // days "1w ago". A time later than `now` gives negative seconds and reads "Just now".
    if (!lastActiveAt)
        return QStringLiteral("Never");
    const qint64 seconds = lastActiveAt->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Just now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1h ago").arg(hours);
    const qint64 days = hours / 24;
    if (days > 6)
        return QStringLiteral("%1w ago").arg(days / 7);
    return QStringLiteral("%1d ago").arg(days);
}

bool UserActivity::isActiveToday(const QDateTime& now) const
{
    // Compares local calendar dates, not elapsed hours: activity at 23:50 is no longer today at
    // 00:10.
    return lastActiveAt && lastActiveAt->toLocalTime().date() == now.toLocalTime().date();
}

AdminUser AdminUser::fromWire(const QVariantMap& map)
{
    AdminUser user;
    user.id = map.value(QStringLiteral("id")).toString();
    user.email = optionalText(map, "email").value_or(QString());
    // Passing the member's own initial value to value_or keeps the defaults in the struct's
    // declaration alone.
    user.shopName = optionalText(map, "shopName").value_or(user.shopName);
    user.ownerName = optionalText(map, "ownerName").value_or(user.ownerName);
    user.phone = optionalText(map, "phone");
    user.address = optionalText(map, "address");
    user.gstNumber = optionalText(map, "gstNumber");
    user.createdAt = optionalTime(map, "createdAt");
    user.activity = UserActivity::fromMap(map.value(QStringLiteral("activity")).toMap());
    user.status = optionalText(map, "status").value_or(user.status);
    return user;
}

QList<AdminUser> AdminUser::listFromWire(const QVariantList& list)
{
    QList<AdminUser> users;
    for (const QVariant& entry : list)
        users.append(fromWire(entry.toMap()));
    return users;
}

int AdminUser::daysSinceRegistration(const QDateTime& now) const
{
    // Counts full periods of 86400 seconds, not calendar days: 47 hours after registration gives
    // 1. An unknown registration time gives 0.
    return createdAt ? int(createdAt->secsTo(now) / 86400) : 0;
}

QString AdminUser::initialOf(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("?") : text.left(1).toUpper();
}

AdminStats AdminStats::fromWire(const QVariantMap& map)
{
    const auto field = [&map](const char* key) { return map.value(QLatin1String(key)).toLongLong(); };
    // The values are matched to the fields by position, so this order must follow the struct's
    // declaration. The two closing zeros are the range counters, which only fromUsersInRange
    // fills.
    return {field("totalUsers"), field("activeToday"), field("activeThisWeek"), field("activeThisMonth"),
            field("newToday"),   field("newThisWeek"), 0,                       0};
}

AdminStats AdminStats::fromUsersInRange(const QList<AdminUser>& accounts, const QDate& start, const QDate& end)
{
    const DayRange range{start, end};
    const QDateTime from = range.from();
    const QDateTime to = range.to();
    // The end is exclusive because `to` is the midnight after the last day; an account created
    // exactly then belongs to the next period.
    const auto inRange = [&](const std::optional<QDateTime>& time) { return time && *time >= from && *time < to; };
    AdminStats stats;
    for (const AdminUser& account : accounts) {
        if (!inRange(account.createdAt))
            continue;
        // Both counters rise together, so they are equal here. Activity is looked at only for
        // accounts registered in the range.
        ++stats.totalUsers;
        ++stats.newInRange;
        if (inRange(account.activity.lastActiveAt))
            ++stats.activeInRange;
    }
    return stats;
}
