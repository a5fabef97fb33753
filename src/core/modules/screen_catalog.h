#pragma once
#include "core/modules/screen_descriptor.h"

#include <utility>

// Every screen the application declares, and the tables read from them: the route table, the
// permission routes' groups, the panels and links of the navigation, the header's crumbs.
namespace ScreenCatalog {

// The application's catalogue, handed in once as it starts; the first catalogue stays (every
// context of the process hands in the same one), and it is read from any thread after. Before
// it, the catalogue is empty: the local cloud, judging permission routes alone, needs none.
void install(const QList<ScreenDescriptor>& screens);
// The installed descriptors, the features in their fixed order.
const QList<ScreenDescriptor>& all();
// permissionGroups(all()), worked out once as the catalogue is installed.
const QList<std::pair<QString, QStringList>>& installedPermissionGroups();

// The root navigator's routes in their order, each shell holding its own routes in theirs.
QList<RouteEntry> routeTable(const QList<ScreenDescriptor>& screens);
// The path of every screen declaring a permission module other than its own, grouped under the
// module, the modules in the order they first appear.
QList<std::pair<QString, QStringList>> permissionGroups(const QList<ScreenDescriptor>& screens);

}
