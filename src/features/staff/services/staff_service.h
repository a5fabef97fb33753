#pragma once
#include "models/permission_map.h"
#include "models/permission_mode.h"
#include "models/staff_model.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class DemoStaffLinkService;
class ModuleMutationGuard;

// The active store's PIN staff records: the read and the permission change the permission
// manager needs.
class StaffService
{
public:
    static inline const QString route = QStringLiteral("/staff");

    StaffService(const AppDatabase& database, const ActiveStoreManager& activeStore, const ModuleMutationGuard& guard,
                 DemoStaffLinkService& demoLinks);

    // None when the record does not exist; a database failure reaches the caller.
    QCoro::Task<std::optional<StaffModel>> getStaff(QString staffId) const;
    // Guarded by update on "/staff". The maps are merged onto panel routes, the custom one with
    // view joined to change actions, the revoked one without; during a demo the linked member
    // follows.
    QCoro::Task<> updatePermissionConfig(QString staffId, PermissionMap customPermissions, PermissionMode mode,
                                         PermissionMap revokedPermissions) const;

private:
    QString staffPath(const QString& staffId) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    const ModuleMutationGuard& m_guard;
    DemoStaffLinkService& m_demoLinks;
};
