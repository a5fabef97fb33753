#pragma once

// Under AddressSanitizer every allocation records its whole stack, so the same step takes a few
// times longer: the limit of a wait for a step that does finish is scaled by this, as ctest's
// limit of each test is (cmake/AppModules.cmake). The compiler tells when it instruments: g++ by
// a name it defines, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define APP_WAIT_SCALED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define APP_WAIT_SCALED 1
#endif
#endif

#ifdef APP_WAIT_SCALED
inline constexpr int kWaitScale = 3;
#undef APP_WAIT_SCALED
#else
inline constexpr int kWaitScale = 1;
#endif

// A wait's limit in milliseconds, given as the normal build needs it.
constexpr int scaledWait(int milliseconds)
{
    return milliseconds * kWaitScale;
}
