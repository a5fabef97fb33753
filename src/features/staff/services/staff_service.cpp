#include "features/staff/services/staff_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "features/permissions/models/permission_panels.h"
#include "features/permissions/services/demo_staff_link_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/permissions/services/store_access.h"

#include <stdexcept>

StaffService::StaffService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                           const ModuleMutationGuard& guard, DemoStaffLinkService& demoLinks)
    : m_database(database), m_activeStore(activeStore), m_guard(guard), m_demoLinks(demoLinks)
{
}

QString StaffService::staffPath(const QString& staffId) const
{
    const QString base = m_activeStore.basePath();
    if (base.isEmpty())
        throw std::runtime_error("No authenticated user");
    return base + QStringLiteral("/staff/") + staffId;
}

QCoro::Task<std::optional<StaffModel>> StaffService::getStaff(QString staffId) const
{
    const Database database = m_database.database();
    const QString path = staffPath(staffId);
    const DocumentSnapshot snapshot = co_await database.doc(path).get();
    co_return StoreAccess::recordIn(snapshot, &StaffModel::fromFirestore, m_database.clock());
}

QCoro::Task<> StaffService::updatePermissionConfig(QString staffId, PermissionMap customPermissions, PermissionMode mode,
                                                   PermissionMap revokedPermissions) const
{
    co_await m_guard.requireAction(route, PermissionAction::update);
    const QString path = staffPath(staffId);
    const QVariantMap custom =
        permissionMapToVariant(PermissionPanels::normalizeToPanelPermissions(customPermissions, true));
    QVariantMap fields;
    fields.insert(QStringLiteral("permissions"), custom);
    fields.insert(QStringLiteral("customPermissions"), custom);
    fields.insert(QStringLiteral("revokedPermissions"),
                  permissionMapToVariant(PermissionPanels::normalizeToPanelPermissions(revokedPermissions, false)));
    fields.insert(QStringLiteral("permissionMode"), permissionModeKey(mode));
    if (m_database.isDemo()) {
        co_await m_demoLinks.writeStaff(std::move(staffId), std::move(fields));
        co_return;
    }
    const Database database = m_database.database();
    fields.insert(QStringLiteral("updatedAt"), AppFieldValue::serverTimestamp(database));
    co_await database.doc(path).update(fields);
}
