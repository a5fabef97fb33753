#pragma once
#include "core/modules/screen_descriptor.h"
#include "core/providers/provider_scope.h"
#include "features/tables/providers/table_providers.h"
#include "features/tables/services/table_service.h"

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ModuleMutationGuard;

// The tables feature: the tables screen and the floor plan. It owns the table service, built
// once from the core services it is given, and keeps the floor filter for the run.
class TablesModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        Clock& clock;
        ProviderScope& providers;
    };

    explicit TablesModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    TableService& tables() { return m_tables; }

private:
    TableService m_tables;
    ProviderHandle<SelectedFloorProvider> m_selectedFloor;
};
