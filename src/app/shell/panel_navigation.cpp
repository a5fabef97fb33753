#include "app/shell/panel_navigation.h"

#include "app/feature_modules.h"

#include <algorithm>

namespace {

// The catalogue's navigation entries of one group, in their order, with their screens.
QList<const ScreenDescriptor*> listedIn(NavEntry::Group group)
{
    QList<const ScreenDescriptor*> listed;
    for (const ScreenDescriptor& screen : FeatureModules::screens())
        if (screen.nav && screen.nav->group == group)
            listed.append(&screen);
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ScreenDescriptor* a, const ScreenDescriptor* b) { return a->nav->order < b->nav->order; });
    return listed;
}

PanelNavItem itemFor(const ScreenDescriptor& screen)
{
    return {screen.nav->icon, screen.nav->label, screen.paths().value(0), screen.nav->ownerOnly};
}

}

const QList<PanelEntry>& PanelNavigation::panels()
{
    static const QList<PanelEntry> table = [] {
        QList<PanelEntry> entries;
        for (const ScreenDescriptor* screen : listedIn(NavEntry::Group::Panels))
            entries.append({screen->panel->index, screen->nav->label, screen->nav->icon});
        return entries;
    }();
    return table;
}

const PanelEntry* PanelNavigation::entryFor(int index)
{
    for (const PanelEntry& entry : panels())
        if (entry.index == index)
            return &entry;
    return nullptr;
}

QList<int> PanelNavigation::orderedCoreIndices(const QList<int>& visible)
{
    QList<int> ordered;
    for (const PanelEntry& entry : panels())
        if (visible.contains(entry.index))
            ordered.append(entry.index);
    return ordered;
}

int PanelNavigation::selectedCoreIndex(const QString& location)
{
    // The cash register by its path or below it; every other panel by plain prefix, so
    // "/staff-login" is staff.
    for (const ScreenDescriptor& screen : FeatureModules::screens()) {
        if (!screen.panel)
            continue;
        for (const QString& path : screen.paths()) {
            const bool matches = screen.panel->index == cashRegisterIndex
                ? location == path || location.startsWith(path + QLatin1Char('/'))
                : location.startsWith(path);
            if (matches)
                return screen.panel->index;
        }
    }
    return 0;
}

const QList<PanelNavGroup>& PanelNavigation::featureGroups()
{
    static const QList<PanelNavGroup> groups = [] {
        const QList<std::pair<NavEntry::Group, QString>> titled{
            {NavEntry::Group::Till, QString()},
            {NavEntry::Group::Inventory, QStringLiteral("Inventory")},
            {NavEntry::Group::Hospitality, QStringLiteral("Hospitality")},
            {NavEntry::Group::Reports, QStringLiteral("Reports")},
        };
        QList<PanelNavGroup> list;
        for (const auto& [group, title] : titled) {
            PanelNavGroup shown{title, {}};
            for (const ScreenDescriptor* screen : listedIn(group))
                shown.items.append(itemFor(*screen));
            list.append(shown);
        }
        return list;
    }();
    return groups;
}

const PanelNavItem& PanelNavigation::adminItem()
{
    static const PanelNavItem item = itemFor(*listedIn(NavEntry::Group::Admin).constFirst());
    return item;
}
