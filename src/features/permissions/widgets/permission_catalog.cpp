/*
 * Hands QML the panel table and the refusal text by forwarding each call; it keeps no state.
 */
#include "permission_catalog.h"

#include "domain/permissions/permission_panels.h"
#include "features/permissions/services/permission_center.h"

int PermissionCatalog::panelCount() const
{
    return int(PermissionPanels::panels().size());
}

QVariant PermissionCatalog::panelForRoute(const QString& route) const
{
    const PermissionPanelDef* panel = PermissionPanels::panelForRoute(route);
    // The panel is copied into the variant, so QML holds no pointer into the table.
    return panel ? QVariant::fromValue(*panel) : QVariant();
}

QString PermissionCatalog::deniedViewMessage(const QString& route) const
{
    return PermissionCenter::deniedViewMessage(route);
}
