#pragma once
#include <QUrl>

namespace HostEntry {

inline constexpr auto windowTitle = "Quelmo Direvoridav";
inline constexpr int windowX = 10;
inline constexpr int windowY = 10;
inline constexpr int windowWidth = 1280;
inline constexpr int windowHeight = 720;

// The whole life of the process: hand-off, or window and event loop. Returns the exit code.
int run(int argc, char* argv[]);

}
