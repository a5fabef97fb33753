#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Route → allowed action keys; the same map member and staff records hold.
using PermissionMap = QMap<QString, QStringList>;

// Adds the actions the route lacks, in their order; adds the route when it is new.
inline void uniteActions(PermissionMap& map, const QString& route, const QStringList& actions)
{
    QStringList& list = map[route];
    for (const QString& action : actions) {
        if (!list.contains(action))
            list.append(action);
    }
}

// The stored form: a map of string to array of strings.
inline QVariantMap permissionMapToVariant(const PermissionMap& map)
{
    QVariantMap result;
    for (auto [route, actions] : map.asKeyValueRange()) {
        QVariantList list;
        for (const QString& action : actions)
            list.append(action);
        result.insert(route, list);
    }
    return result;
}
