// The minimal Qt Quick window as a program of its own, linked to Qt alone: the start-up
// benchmark's second peer. Arguments: x y width height.
#include "minimal_window.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const QRect geometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    return MinimalWindow::run(argc, argv, geometry);
}
