#include "core/modules/screen_descriptor.h"

QStringList ScreenDescriptor::paths() const
{
    QStringList list;
    for (const RouteEntry& route : routes)
        if (route.kind != RouteKind::Shell)
            list.append(route.path);
    return list;
}

QString ScreenDescriptor::componentUrl() const
{
    if (!component.isEmpty() || module.isEmpty())
        return component;
    return QStringLiteral("qrc:/qt/qml/") + QString(module).replace(u'.', u'/') + QStringLiteral("/screens/") + screen
           + QStringLiteral(".qml");
}
