#include "app/shell/bottom_bar.h"

BottomBar bottomBarFor(const QList<int>& visibleIndices, int selectedIndex, const QString& productsLabel)
{
    using Kind = BottomBarItem::Kind;
    const QList<BottomBarItem> candidates{
        {Kind::Panel, 0, QStringLiteral("Walk-in"), QStringLiteral("point_of_sale")},
        {Kind::Panel, 2, productsLabel, QStringLiteral("restaurant_menu")},
        {Kind::Panel, 5, QStringLiteral("Tables"), QStringLiteral("table_restaurant")},
    };
    QList<BottomBarItem> kept;
    for (const BottomBarItem& candidate : candidates)
        if (visibleIndices.contains(candidate.index))
            kept.append(candidate);

    BottomBar bar;
    bar.items = kept;
    bar.items.append({Kind::More, -1, QStringLiteral("More"), QStringLiteral("menu")});
    int blanks = 0;
    while (bar.items.size() < 2) {
        bar.items.prepend({Kind::Blank, -1, QString(), QString()});
        ++blanks;
    }
    bar.activePosition = int(bar.items.size()) - 1;
    for (int i = 0; i < kept.size(); ++i)
        if (kept[i].index == selectedIndex)
            bar.activePosition = blanks + i;
    return bar;
}
