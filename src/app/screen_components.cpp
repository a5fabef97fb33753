#include "app/screen_components.h"

#include "app/feature_modules.h"

QVariantMap ScreenComponents::byScreen()
{
    QVariantMap components;
    for (const ScreenDescriptor& screen : FeatureModules::screens())
        if (!screen.component.isEmpty() && !components.contains(screen.screen))
            components.insert(screen.screen, screen.component);
    return components;
}
