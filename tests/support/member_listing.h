#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

// A member record as the member functions write it goes with the member's store-list entry:
// for "users/{store}/members/{uid}", the entry "user_hotels/{uid}/hotels/{store}" and its
// fields; none for any other path.
inline std::optional<std::pair<QString, QVariantMap>> storeListEntryFor(const QString& path, const QVariantMap& member)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 4 || parts[0] != QLatin1String("users") || parts[2] != QLatin1String("members"))
        return std::nullopt;
    const QVariantMap entry{{QStringLiteral("role"), member.value(QStringLiteral("role"))},
                            {QStringLiteral("status"), QStringLiteral("active")}};
    return std::pair{QStringLiteral("user_hotels/%1/hotels/%2").arg(parts[3], parts[1]), entry};
}
