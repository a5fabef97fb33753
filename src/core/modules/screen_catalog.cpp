#include "core/modules/screen_catalog.h"

#include <algorithm>
#include <atomic>

namespace ScreenCatalog {
namespace {

struct Installed
{
    QList<ScreenDescriptor> screens;
    QList<std::pair<QString, QStringList>> groups;
};

// Set once and never freed: readers on other threads keep what they read.
std::atomic<const Installed*> installed{nullptr};

const Installed& current()
{
    static const Installed none;
    const Installed* catalogue = installed.load(std::memory_order_acquire);
    return catalogue ? *catalogue : none;
}

// The descriptors on one navigator, in the table's order.
QList<const ScreenDescriptor*> onNavigator(const QList<ScreenDescriptor>& screens, const QString& shell)
{
    QList<const ScreenDescriptor*> list;
    for (const ScreenDescriptor& screen : screens)
        if (screen.shell == shell)
            list.append(&screen);
    std::stable_sort(list.begin(), list.end(),
                     [](const ScreenDescriptor* a, const ScreenDescriptor* b) { return a->order < b->order; });
    return list;
}

QList<RouteEntry> routesOn(const QList<ScreenDescriptor>& screens, const QString& shell)
{
    QList<RouteEntry> table;
    for (const ScreenDescriptor* screen : onNavigator(screens, shell)) {
        for (RouteEntry route : screen->routes) {
            if (route.kind == RouteKind::Shell)
                route.routes = routesOn(screens, route.screen);
            table.append(std::move(route));
        }
    }
    return table;
}

}

void install(const QList<ScreenDescriptor>& screens)
{
    if (installed.load(std::memory_order_acquire))
        return;
    const Installed* catalogue = new Installed{screens, permissionGroups(screens)};
    const Installed* expected = nullptr;
    if (!installed.compare_exchange_strong(expected, catalogue, std::memory_order_acq_rel))
        delete catalogue;
}

const QList<ScreenDescriptor>& all()
{
    return current().screens;
}

const QList<std::pair<QString, QStringList>>& installedPermissionGroups()
{
    return current().groups;
}

QList<RouteEntry> routeTable(const QList<ScreenDescriptor>& screens)
{
    return routesOn(screens, QString());
}

QList<std::pair<QString, QStringList>> permissionGroups(const QList<ScreenDescriptor>& screens)
{
    QList<std::pair<QString, QStringList>> groups;
    for (const ScreenDescriptor& screen : screens) {
        if (screen.permissionModule.isEmpty())
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& entry) { return entry.first == screen.permissionModule; });
        if (group == groups.end()) {
            groups.append({screen.permissionModule, {}});
            group = std::prev(groups.end());
        }
        for (const QString& path : screen.paths())
            if (path != screen.permissionModule)
                group->second.append(path);
    }
    return groups;
}

}
