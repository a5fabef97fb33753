/*
 * Builds a checks service whose permission requests all go to the one mutation guard held here.
 */
#include "features/cleanliness/services/cleanliness_services.h"

#include "features/permissions/services/module_mutation_guard.h"

std::shared_ptr<const CleanlinessService> CleanlinessServices::open(const QString& storeId, const QString& authUid) const
{
    // Captured as a bare pointer, so the guard must outlive the services opened here.
    const ModuleMutationGuard* guard = &m_guard;
    CleanlinessService::RequireAction require = [guard](QString route, PermissionAction action) {
        return guard->requireAction(std::move(route), action);
    };
    return std::make_shared<const CleanlinessService>(
        CleanlinessService::Services{m_database, m_storage, m_clock, std::move(require)}, storeId, authUid);
}
