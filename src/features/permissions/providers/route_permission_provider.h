#pragma once
#include "core/providers/provider.h"
#include "features/permissions/models/route_permission_state.h"

// One route's permission state for whoever acts in the active store, keyed by the route the
// screen shows: all allowed during a demo; unresolved without a user or a store and while the
// member record or the staff session is still loading; otherwise the permission centre's answer
// on the route's panel route, the device's PIN staff session deciding over the account.
// Ownership is the user's own store or the store document's owner, never the store list.
class RoutePermissionProvider : public Provider<RoutePermissionState>
{
    RoutePermissionState build(ProviderRef ref) override;
};
