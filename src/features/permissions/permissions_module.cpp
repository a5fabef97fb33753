/*
 * Builds the write guard and the member reads from the core services and registers both for other
 * features, keeping them in one holder that the module owns.
 */
#include "features/permissions/permissions_module.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "features/permissions/services/member_reads.h"
#include "features/permissions/services/module_mutation_guard.h"

struct PermissionsModule::Services
{
    explicit Services(const ServiceSet& set)
        : guard(set.get<AppDatabase>(), set.get<ActiveStoreManager>(), set.get<OfflineStorageService>()),
          memberReads(set.get<AppDatabase>(), set.get<ActiveStoreManager>())
    {
    }

    ModuleMutationGuard guard;
    MemberReads memberReads;
};

PermissionsModule::PermissionsModule() = default;
// Defined here because destroying the unique_ptr needs the complete Services type.
PermissionsModule::~PermissionsModule() = default;

void PermissionsModule::provide(ServiceSet& services)
{
    m_services = std::make_unique<Services>(services);
    // Registered as const, the form in which the member list providers ask for MemberReads.
    services.add(std::as_const(m_services->guard));
    services.add(std::as_const(m_services->memberReads));
}

QList<ScreenDescriptor> PermissionsModule::screens() const
{
    return {};
}
