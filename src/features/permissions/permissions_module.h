#pragma once
#include "features/permissions/services/module_mutation_guard.h"

class ActiveStoreManager;
class AppDatabase;
class OfflineStorageService;

// The members' rights: it owns the one check every feature service asks right before it writes
// store data, built from the core services it is given. It declares no screens.
class PermissionsModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const OfflineStorageService& storage;
    };

    explicit PermissionsModule(CoreServices services);

    const ModuleMutationGuard& guard() const { return m_guard; }

private:
    ModuleMutationGuard m_guard;
};
