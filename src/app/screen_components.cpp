#include "app/screen_components.h"

#include "core/modules/screen_catalog.h"

QVariantMap ScreenComponents::byScreen()
{
    QVariantMap components;
    for (const ScreenDescriptor& screen : ScreenCatalog::all())
        if (!screen.component.isEmpty() && !components.contains(screen.screen))
            components.insert(screen.screen, screen.component);
    return components;
}
