#pragma once
#include <QString>

// The cleanliness checks' path, named once; `module` is the QML module holding the screen.
namespace CleanlinessRoutes {
inline constexpr auto module = "features.cleanliness";
inline QString checks() { return QStringLiteral("/cleanliness"); }
}  // namespace CleanlinessRoutes
