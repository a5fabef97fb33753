#include "app/shell/web_header.h"

#include "app/feature_modules.h"

namespace WebHeader {

bool isShown(const QString& location)
{
    for (const ScreenDescriptor& screen : FeatureModules::screens())
        if (screen.ownTitleBar)
            for (const QString& path : screen.paths())
                if (location.startsWith(path))
                    return false;
    return true;
}

QString sectionCrumb(const QString& location)
{
    // A route and anything below it first, then plain prefixes.
    for (const Crumb::Match match : {Crumb::Match::Below, Crumb::Match::Prefix}) {
        for (const ScreenDescriptor& screen : FeatureModules::screens()) {
            if (!screen.crumb || screen.crumb->match != match)
                continue;
            for (const QString& path : screen.paths()) {
                const bool covers = match == Crumb::Match::Below
                    ? location == path || location.startsWith(path + QLatin1Char('/'))
                    : location.startsWith(path);
                if (covers)
                    return screen.crumb->text;
            }
        }
    }
    return QStringLiteral("Home");
}

QString bellTooltip(bool loaded, int count)
{
    if (!loaded)
        return {};
    return count > 0 ? QString::number(count) + QStringLiteral(" unread notifications") : QStringLiteral("Notifications");
}

QString unreadPillText(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

}
