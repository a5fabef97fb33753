#include "permission_catalog.h"

#include "features/permissions/models/permission_panels.h"
#include "features/permissions/services/permission_center.h"

QVariantList PermissionCatalog::panels() const
{
    QVariantList list;
    for (const PermissionPanelDef& panel : PermissionPanels::panels())
        list.append(QVariant::fromValue(panel));
    return list;
}

int PermissionCatalog::panelCount() const
{
    return int(PermissionPanels::panels().size());
}

QVariant PermissionCatalog::panelForRoute(const QString& route) const
{
    const PermissionPanelDef* panel = PermissionPanels::panelForRoute(route);
    return panel ? QVariant::fromValue(*panel) : QVariant();
}

QString PermissionCatalog::deniedViewMessage(const QString& route) const
{
    return PermissionCenter::deniedViewMessage(route);
}
