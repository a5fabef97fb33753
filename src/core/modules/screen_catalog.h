#pragma once
#include "core/modules/screen_descriptor.h"

#include <utility>

// Every screen the application declares, and the tables read from them: the route table, the
// permission routes' groups, the panels and links of the navigation, the header's crumbs.
namespace ScreenCatalog {

// Each feature module's descriptors, the features in a fixed order. Defined by the
// application, the one layer that knows every feature module.
const QList<ScreenDescriptor>& all();

// The root navigator's routes in their order, each shell holding its own routes in theirs.
QList<RouteEntry> routeTable(const QList<ScreenDescriptor>& screens);
// The path of every screen declaring a permission module other than its own, grouped under the
// module, the modules in the order they first appear.
QList<std::pair<QString, QStringList>> permissionGroups(const QList<ScreenDescriptor>& screens);

}
