#include "features/tables/tables_module.h"

TablesModule::TablesModule(CoreServices services)
    : m_tables(services.database, services.activeStore, services.guard, services.clock),
      m_selectedFloor(services.providers.watch<SelectedFloorProvider>())
{
}
