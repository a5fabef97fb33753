#pragma once
#include <QString>

// The typefaces the program carries inside itself: Inter for text and the Material icon font.
namespace AppFonts {

inline constexpr auto textFamily = "Inter";
inline constexpr auto iconFamily = "Material Icons";

// Registers the bundled fonts with the application once; later calls do nothing.
void load();

}
