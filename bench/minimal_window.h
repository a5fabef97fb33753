#pragma once
#include <QRect>
#include <QUrl>

namespace MinimalWindow {

inline constexpr auto readyLine = "first-frame";

// Prints the ready line and leaves at once, so a profile of the child holds no tear-down.
[[noreturn]] void reportReady();

// One Qt Quick `Window` holding a `Rectangle`, or the window `content` names, shown at the given
// place; reports ready on its first frame. Runs the event loop.
int run(int argc, char** argv, QRect geometry, const QUrl& content = {});

// A window that draws what the sign-in page must draw and nothing else (its texts, logo and
// controls), for the minimal window's own program.
inline constexpr auto signInContentArgument = "--sign-in-content";
inline constexpr auto signInContentUrl = "qrc:/bench/SignInContentWindow.qml";

}
