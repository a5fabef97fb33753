#include "core/utils/secure_random.h"

#include <sodium.h>

#include <stdexcept>

std::uint32_t secureRandomBelow(std::uint32_t bound)
{
    // Safe to call more than once and from several threads.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the secure random source could not be opened");
    return randombytes_uniform(bound);
}
