// The minimal Qt Quick window as a program of its own, linked to Qt alone: the start-up
// benchmark's second peer. Arguments: x y width height, then --sign-in-content for the window that
// draws only what the sign-in page must draw.
#include "minimal_window.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const QRect geometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    const bool content = argc > 5 && std::strcmp(argv[5], MinimalWindow::signInContentArgument) == 0;
    return MinimalWindow::run(argc, argv, geometry,
                              content ? QUrl(QString::fromLatin1(MinimalWindow::signInContentUrl)) : QUrl());
}
