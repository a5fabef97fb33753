#pragma once
#include "domain/permissions/permission_map.h"

#include <QTest>

// Shows a permission map in a failed comparison: {"/billing": [view, create], ...}.
inline char* toString(const PermissionMap& map)
{
    QStringList parts;
    for (auto [route, actions] : map.asKeyValueRange())
        parts.append(QStringLiteral("\"%1\": [%2]").arg(route, actions.join(QStringLiteral(", "))));
    return QTest::toString(QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}"));
}
