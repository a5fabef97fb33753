#pragma once
#include "core/data/db/database_error.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

// What a fuzz entry finds wrong stops the run, as libFuzzer expects of a finding.
[[noreturn]] inline void fuzzFail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The read's value, or none where it refused the input as a DatabaseError.
template <typename Read>
auto fuzzAttempt(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
}
