/*
 * Gathers what decides one route's permissions and hands it to
 * PermissionCenter::resolveRouteState. The demo and a missing user or store are answered first,
 * before another provider is watched. Ownership, staff session and member record are then read
 * from their own providers, and the route is mapped to its panel route before the rights are
 * judged.
 */
#include "features/permissions/providers/route_permission_provider.h"

#include "core/data/app_database.h"
#include "domain/permissions/permission_panels.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/permission_center.h"

namespace {

// A value that is there now: not loading again, not failed.
bool settled(const ProviderBase& provider)
{
    return provider.hasValue() && !provider.isLoading() && !provider.hasError();
}

}  // namespace

RoutePermissionState RoutePermissionProvider::build(ProviderRef ref)
{
    const QString route = ref.key().toString();
    ref.demoGeneration();
    const QString uid = ref.userId();
    const QString storeId = ref.activeStoreId();
    if (ref.service<AppDatabase>().isDemo())
        return RoutePermissionState::allowedAll();
    if (uid.isEmpty() || storeId.isEmpty())
        return RoutePermissionState::unresolved();

    // A store whose id equals the user's id is the user's own, so the owner provider is watched
    // only for other stores.
    bool isOwner = storeId == uid;
    if (!isOwner) {
        const CurrentStoreOwnerProvider& owner = ref.watch<CurrentStoreOwnerProvider>();
        // Ownership counts only on a settled yes; an answer still loading or failed is treated as
        // not the owner.
        isOwner = settled(owner) && owner.value();
    }
    const LoggedInStaffProvider& staff = ref.watch<LoggedInStaffProvider>();
    const CurrentMemberProvider& member = ref.watch<CurrentMemberProvider>();
    // A staff session whose live record cannot be read yet decides nothing: not the account.
    const bool ready = !member.isLoading() && settled(staff);
    const QString panelRoute = PermissionPanels::resolvePanelRoute(route);
    return PermissionCenter::resolveRouteState(ready, isOwner, panelRoute,
                                               staff.value() ? &*staff.value() : nullptr,
                                               member.value() ? &*member.value() : nullptr);
}
