#pragma once
class PlatformRegistry;

// Registers the host's implementation of every platform plugin, in the fixed order, and
// provides the platform services the logic asks for by interface.
void registerAllPlugins(PlatformRegistry& registry);

// Starts the plugins' work that the window's first frame does not need; the host calls it once
// that frame is on screen.
void startPluginsAfterFirstFrame(PlatformRegistry& registry);
