#pragma once

// Tests compiled into one executable of their folder register their entry under their name; the
// executable runs the one its first argument names, so each test still has a process of its own.
namespace TestGroup {

using Entry = int (*)(int argc, char** argv);

struct Registration
{
    Registration(const char* name, Entry entry);
};

} // namespace TestGroup
