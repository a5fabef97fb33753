/*
 * Builds the screen list on first use, from the application's screens, the feature modules' and
 * the planned ones, and returns that same list afterwards.
 */
#include "app/feature_modules.h"

#include "app/app_screens.h"
#include "app/planned_screens.h"

const QList<ScreenDescriptor>& FeatureModules::screens()
{
    static const QList<ScreenDescriptor> screens = [] {
        QList<ScreenDescriptor> list = AppScreens::screens();
        for (const std::unique_ptr<FeatureModule>& module : FeatureModules::make())
            list += module->screens();
        return list + PlannedScreens::screens();
    }();
    return screens;
}
