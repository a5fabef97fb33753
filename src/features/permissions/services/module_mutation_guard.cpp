/*
 * Decides whether the acting person may carry out a write, and refuses by throwing
 * ModulePermissionDenied. requireAction wraps its single requirement in a list, so
 * requireAnyAction makes the decision for both. It settles who is acting first: a staff session on
 * the device, else the owner, else a member. The requirements are then brought to panel routes and
 * put to PermissionCenter one by one until one is granted. Callers must await the returned task
 * before they write, since the refusal arrives through it.
 */
#include "features/permissions/services/module_mutation_guard.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "domain/permissions/permission_config.h"
#include "domain/permissions/permission_panels.h"
#include "domain/permissions/store_member.h"
#include "features/permissions/services/permission_center.h"
#include "features/permissions/services/staff_session.h"
#include "features/permissions/services/store_access.h"
#include "models/staff_model.h"

#include <optional>

ModuleMutationGuard::ModuleMutationGuard(const AppDatabase& database,
                                         const ActiveStoreManager& activeStore,
                                         const OfflineStorageService& storage)
    : m_database(database), m_activeStore(activeStore), m_storage(storage)
{
}

QCoro::Task<> ModuleMutationGuard::requireAction(QString route, PermissionAction action) const
{
    QList<ModuleActionRequirement> requirements;
    requirements.append(ModuleActionRequirement{std::move(route), action});
    co_await requireAnyAction(std::move(requirements));
}

QCoro::Task<> ModuleMutationGuard::requireAnyAction(QList<ModuleActionRequirement> requirements) const
{
    // Comes before the demo shortcut, so a call that names no requirement is refused even in a
    // demo.
    if (requirements.isEmpty())
        throw ModulePermissionDenied(QStringLiteral("No permission requirement provided."));
    if (m_database.isDemo())
        co_return;
    const std::optional<QString> storeId = m_activeStore.storeId();
    if (!storeId || storeId->isEmpty())
        throw ModulePermissionDenied(QStringLiteral("No active store selected."));
    std::optional<StaffModel> staff = StaffSession::read(m_storage.preferences(), *storeId);
    const std::optional<QString> uid = m_activeStore.signedInUserId();
    // Applies to a staff session as well: a PIN login does not replace the signed-in account.
    if (!uid)
        throw ModulePermissionDenied(QStringLiteral("You must be signed in."));

    // Taken before the first read, so a demo starting meanwhile cannot switch the reads to it.
    const Database database = m_database.database();
    const Clock& clock = m_database.clock();
    // Stays false throughout for a staff session. A staff member on the owner's device is judged
    // by their own rights, not by the owner's.
    bool isOwner = false;
    std::optional<StoreMember> member;
    if (staff) {
        // The session's copy may be stale: rights and the active flag come from the live record,
        // and a removed staff member keeps none.
        const DocumentSnapshot live = co_await database.doc(StaffSession::recordPath(*storeId, staff->id)).get();
        // Replaces the session's copy with the live record, whose active flag
        // PermissionCenter::hasAction then tests.
        staff = StoreAccess::recordIn(live, &StaffModel::fromFirestore, clock);
        if (!staff)
            throw ModulePermissionDenied(deniedMessageForAny(requirements));
    } else {
        // Asked first without the store document. When the ids alone prove ownership, both reads
        // below are spared.
        isOwner = StoreAccess::isStoreOwner(*storeId, *uid, std::nullopt);
        if (!isOwner) {
            const DocumentSnapshot store = co_await database.doc(QStringLiteral("users/") + *storeId).get();
            // Asked again with the store's data, for an owner whom the ids alone do not show.
            isOwner = StoreAccess::isStoreOwner(*storeId, *uid, store.data());
        }
        if (!isOwner) {
            const DocumentSnapshot memberDocument =
                co_await database.doc(StoreAccess::memberPath(*storeId, *uid)).get();
            // Read only for somebody who is not the owner. Without a member record there are no
            // rights to judge, so the call is refused right away.
            member = StoreAccess::recordIn(memberDocument, &StoreMember::fromMap, clock);
            if (!member)
                throw ModulePermissionDenied(deniedMessageForAny(requirements));
        }
    }

    // Rights are judged per panel, so the requested routes are translated before the comparison;
    // the final refusal then names the same panels.
    QList<ModuleActionRequirement> normalized;
    for (const ModuleActionRequirement& requirement : requirements)
        normalized.append(normalizeRequirement(requirement));
    for (const ModuleActionRequirement& requirement : normalized) {
        // At most one of owner, member and staff is in play here; the first requirement granted
        // ends the check.
        if (PermissionCenter::hasAction(requirement.action, isOwner, requirement.route,
                                        member ? &*member : nullptr, staff ? &*staff : nullptr))
            co_return;
    }
    throw ModulePermissionDenied(deniedMessageForAny(normalized));
}

// Two steps in a fixed order: the route is resolved to its permission route, and that result to
// the panel route.
ModuleActionRequirement ModuleMutationGuard::normalizeRequirement(const ModuleActionRequirement& requirement)
{
    return {PermissionPanels::resolvePanelRoute(PermissionConfig::resolvePermissionRoute(requirement.route)),
            requirement.action};
}

QString ModuleMutationGuard::deniedMessageForAny(const QList<ModuleActionRequirement>& requirements)
{
    // A single requirement can name its action; with several, the message lists only the panels.
    if (requirements.size() == 1)
        return PermissionCenter::deniedActionMessage(requirements.first().route, requirements.first().action);
    QStringList labels;
    for (const ModuleActionRequirement& requirement : requirements) {
        const QString label = PermissionPanels::panelLabelForRoute(requirement.route);
        // Requirements in the same panel name it once: labels A, A and B end the message with "in
        // A or B."
        if (!labels.contains(label))
            labels.append(label);
    }
    return QStringLiteral("You do not have permission to perform this action in ")
        + labels.join(QStringLiteral(" or ")) + QStringLiteral(".");
}
