#include "support/fake_platform.h"
#include "support/memory_key_value_store.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"

void registerFakePlatform(PlatformRegistry& registry)
{
    for (const QString& name : PluginNames::inRegistrationOrder())
        registry.registerPlugin(name, std::make_unique<PlatformPlugin>(name));
    registry.provide<KeyValueStore>(std::make_unique<MemoryKeyValueStore>());
}
