#include "host_entry.h"

int main(int argc, char* argv[])
{
    return HostEntry::run(argc, argv);
}
