#pragma once
#include "features/permissions/services/module_action_requirement.h"
#include "features/permissions/services/module_permission_denied.h"

#include <QCoro/QCoroTask>
#include <QList>

class ActiveStoreManager;
class AppDatabase;
class OfflineStorageService;

// Called by feature services right before they change store data: completes when the acting
// principal (the PIN staff member on the device, else the signed-in owner or member) holds at
// least one of the required rights, and fails with ModulePermissionDenied otherwise. Works out
// who is acting afresh on every call and writes nothing; failures of its reads reach the caller.
class ModuleMutationGuard
{
public:
    ModuleMutationGuard(const AppDatabase& database, const ActiveStoreManager& activeStore,
                        const OfflineStorageService& storage);

    QCoro::Task<> requireAction(QString route, PermissionAction action) const;
    QCoro::Task<> requireAnyAction(QList<ModuleActionRequirement> requirements) const;

private:
    static ModuleActionRequirement normalizeRequirement(const ModuleActionRequirement& requirement);
    static QString deniedMessageForAny(const QList<ModuleActionRequirement>& requirements);

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const OfflineStorageService& m_storage;
};
