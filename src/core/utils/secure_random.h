#pragma once
#include <cstdint>

// A number drawn uniformly from 0 to bound − 1 by the operating system's cryptographic source.
std::uint32_t secureRandomBelow(std::uint32_t bound);
