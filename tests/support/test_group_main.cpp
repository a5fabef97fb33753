#include "support/test_group.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, TestGroup::Entry>& entries()
{
    static std::map<std::string, TestGroup::Entry> table;
    return table;
}

} // namespace

TestGroup::Registration::Registration(const char* name, Entry entry)
{
    entries().emplace(name, entry);
}

// <group> <test> [QtTest options]: runs one test as if it were an executable of its own, named
// as the test beside the group (the application name comes from argv[0]).
int main(int argc, char** argv)
{
    const auto found = argc > 1 ? entries().find(argv[1]) : entries().end();
    if (found == entries().end()) {
        std::fprintf(stderr, "usage: %s <test> [options]; tests:\n", argc > 0 ? argv[0] : "group");
        for (const auto& [name, entry] : entries())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    std::string program = argv[0];
    const std::size_t slash = program.rfind('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + found->first;
    std::vector<char*> arguments{program.data()};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
