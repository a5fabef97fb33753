#include "core/widgets/sync_display.h"

#include <QHash>
#include <utility>

namespace {

QString plural(int count, const char* noun)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

const QHash<QString, std::pair<QString, QString>>& collections()
{
    static const QHash<QString, std::pair<QString, QString>> table{
        {"products", {"Menu Items", "restaurant_menu"}},
        {"bills", {"Bills", "receipt_long"}},
        {"customers", {"Guests", "restaurant"}},
        {"expenses", {"Expenses", "account_balance_wallet"}},
        {"transactions", {"Transactions", "swap_horiz"}},
        {"notifications", {"Notifications", "notifications"}},
    };
    return table;
}

}

SyncDisplay::IndicatorState SyncDisplay::indicatorState(bool online, int unsynced)
{
    if (!online)
        return Offline;
    return unsynced > 0 ? Pending : Synced;
}

QString SyncDisplay::badgeText(int unsynced)
{
    if (unsynced <= 0)
        return {};
    return unsynced >= 10 ? QStringLiteral("9+") : QString::number(unsynced);
}

QString SyncDisplay::offlineText(int unsynced)
{
    if (unsynced <= 0)
        return QStringLiteral("You are offline — changes will sync when connected");
    return QStringLiteral("You are offline — ") + plural(unsynced, "change") + QStringLiteral(" will sync when connected");
}

QString SyncDisplay::totalText(int unsynced)
{
    if (unsynced <= 0)
        return QStringLiteral("All data synced to cloud");
    return plural(unsynced, "item") + QStringLiteral(" not synced");
}

QString SyncDisplay::collectionDisplayName(const QString& collection)
{
    const auto it = collections().constFind(collection);
    return it == collections().constEnd() ? collection : it->first;
}

QString SyncDisplay::collectionIcon(const QString& collection)
{
    const auto it = collections().constFind(collection);
    return it == collections().constEnd() ? QStringLiteral("folder") : it->second;
}
