#pragma once
#include <QRect>

namespace MinimalWindow {

inline constexpr auto readyLine = "first-frame";

// Prints the ready line and leaves at once, so a profile of the child holds no tear-down.
[[noreturn]] void reportReady();

// One Qt Quick `Window` holding a `Rectangle`, shown at the given place; reports ready on its
// first frame. Runs the event loop.
int run(int argc, char** argv, QRect geometry);

}
