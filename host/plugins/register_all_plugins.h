#pragma once
class PlatformRegistry;

// Registers the host's implementation of every platform plugin, in the fixed order.
void registerAllPlugins(PlatformRegistry& registry);
