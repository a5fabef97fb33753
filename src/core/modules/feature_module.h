#pragma once
#include "core/modules/screen_descriptor.h"

#include <QList>

class ServiceSet;

// One feature as the application sees it: the screens it declares and the services it builds.
// The application makes every module once, from its one list, and has each provide in the
// list's order: a module takes what it uses from the set (the core services and those of the
// modules before it), builds its own services once and puts them in. It owns them for the
// life of the application and builds nothing for another feature.
class FeatureModule
{
public:
    virtual ~FeatureModule() = default;

    virtual QList<ScreenDescriptor> screens() const = 0;
    virtual void provide(ServiceSet& services) = 0;
};
