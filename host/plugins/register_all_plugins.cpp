#include "register_all_plugins.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"

void registerAllPlugins(PlatformRegistry& registry)
{
    // A plugin whose feature has not filled it in yet holds its place by name.
    for (const QString& name : PluginNames::inRegistrationOrder())
        registry.registerPlugin(name, std::make_unique<PlatformPlugin>(name));
}
