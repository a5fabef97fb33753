#pragma once
#include "features/permissions/models/permission_map.h"

#include <QMetaType>
#include <QTest>

Q_DECLARE_METATYPE(PermissionMap)

// Shows a permission map in a failed comparison: {"/billing": [view, create], ...}.
inline char* toString(const PermissionMap& map)
{
    QStringList parts;
    for (const auto& [route, actions] : map)
        parts.append(QStringLiteral("\"%1\": [%2]").arg(route, actions.join(QStringLiteral(", "))));
    return QTest::toString(QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}"));
}
