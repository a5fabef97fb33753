#include "app/screen_components.h"

#include "app/feature_modules.h"

QVariantMap ScreenComponents::byScreen()
{
    QVariantMap components;
    for (const ScreenDescriptor& screen : FeatureModules::screens())
        if (const QString url = screen.componentUrl(); !url.isEmpty() && !components.contains(screen.screen))
            components.insert(screen.screen, url);
    return components;
}

QVariantMap ScreenComponents::placeholderShells()
{
    QVariantMap shells;
    for (const ScreenDescriptor& screen : FeatureModules::screens())
        if (screen.componentUrl().isEmpty() && !screen.placeholderShell.isEmpty())
            shells.insert(screen.screen, screen.placeholderShell);
    return shells;
}
