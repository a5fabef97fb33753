#include "features/tables/tables_module.h"

#include "core/routing/route_builders.h"

TablesModule::TablesModule(CoreServices services)
    : m_tables(services.database, services.activeStore, services.guard, services.clock),
      m_selectedFloor(services.providers.watch<SelectedFloorProvider>())
{
}

QList<ScreenDescriptor> TablesModule::screens()
{
    const QString tables = QStringLiteral("/tables");
    return {
        {.screen = "TablesScreen",
         .component = "qrc:/qt/qml/features/tables/screens/TablesScreen.qml",
         .routes = {RouteEntry::quiet(tables, "TablesScreen")},
         .shell = Shells::store,
         .order = 70,
         .panel = PanelLink{5, PanelLink::Opens::Everyone},
         .nav = NavEntry{NavEntry::Group::Panels, "table_restaurant", "Tables", 4},
         .crumb = Crumb{"Tables"}},
        {.screen = "TableLayoutEditor",
         .component = "qrc:/qt/qml/features/tables/screens/TableLayoutEditor.qml",
         .routes = {RouteEntry::plain("/table-layout", "TableLayoutEditor")},
         .shell = Shells::store,
         .order = 100,
         .permissionModule = tables,
         .crumb = Crumb{"Table Layout"}},
    };
}
