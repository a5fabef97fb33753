/*
 * Gives the registers their store's collection, the permission check and the server time for their
 * writes. The collection is looked up on each call, so callers should not keep one across a change
 * of store.
 */
#include "features/compliance/services/register_collection.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/store_collection.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/permissions/services/permission_center.h"

CollectionReference RegisterCollection::collection() const
{
    return storeCollection(m_database, m_activeStore, m_name);
}

QCoro::Task<> RegisterCollection::require(QString route, PermissionAction action) const
{
    co_await m_guard.requireAction(std::move(route), action);
}

QCoro::Task<> RegisterCollection::require(QString route, PermissionAction action, RoutePermissionState rights) const
{
    // The guard decides first, and the page's rights can only narrow its answer, never widen it.
    // The route is copied here, not moved, because the refusal message still needs it.
    co_await m_guard.requireAction(route, action);
    if (!rights.allows(action))
        throw ModulePermissionDenied(PermissionCenter::deniedActionMessage(route, action));
}

QVariant RegisterCollection::serverTime() const
{
    return AppFieldValue::serverTimestamp(m_database.database());
}
