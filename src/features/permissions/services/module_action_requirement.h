#pragma once
#include "domain/permissions/permission_action.h"

#include <QString>

// What a guarded write needs: an action on a route.
struct ModuleActionRequirement
{
    QString route;
    PermissionAction action = PermissionAction::view;

    friend bool operator==(const ModuleActionRequirement&, const ModuleActionRequirement&) = default;
};
