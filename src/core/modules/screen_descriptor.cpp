#include "core/modules/screen_descriptor.h"

QStringList ScreenDescriptor::paths() const
{
    QStringList list;
    for (const RouteEntry& route : routes)
        if (route.kind != RouteKind::Shell)
            list.append(route.path);
    return list;
}
