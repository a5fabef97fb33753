#pragma once
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/permissions/services/module_mutation_guard.h"

// A store-bound catalogue service for a provider's build: reading the demo generation makes
// the provider start again on every demo start, end and reset.
template <typename Service>
Service storeServiceOf(ProviderRef& ref)
{
    ref.demoGeneration();
    return Service(ref.service<AppDatabase>(), ref.service<ActiveStoreManager>(), ref.service<Clock>(),
                   ref.service<const ModuleMutationGuard>());
}
