#pragma once
class PlatformRegistry;

// Registers the host's implementation of every platform plugin, in the fixed order, and
// provides the platform services the logic asks for by interface.
void registerAllPlugins(PlatformRegistry& registry);
