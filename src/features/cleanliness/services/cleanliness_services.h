#pragma once
#include "features/cleanliness/services/cleanliness_service.h"

#include <memory>

class ModuleMutationGuard;

// Opens the checks service of one store as one signed-in account, on the app's database,
// storage and clock, guarded by the mutation guard.
class CleanlinessServices
{
public:
    CleanlinessServices(const AppDatabase& database, CloudStorage* storage, Clock& clock,
                        const ModuleMutationGuard& guard)
        : m_database(database), m_storage(storage), m_clock(clock), m_guard(guard) {}

    std::shared_ptr<const CleanlinessService> open(const QString& storeId, const QString& authUid) const;

private:
    const AppDatabase& m_database;
    CloudStorage* m_storage;
    Clock& m_clock;
    const ModuleMutationGuard& m_guard;
};
