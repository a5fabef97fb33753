#pragma once
#include <QString>
#include <QStringList>

// The typefaces the program carries inside itself: Inter for text and the Material icon font.
namespace AppFonts {

inline constexpr auto textFamily = "Inter";
inline constexpr auto iconFamily = "Material Icons";

// The system families that draw what Inter lacks: Noto Sans Devanagari first, then symbols and
// emoji in the order fontconfig itself would try them. Naming them spares a fontconfig match
// per installed family on the way to each missing glyph.
QStringList textFallbacks();

// Gives an installed family the same fallbacks, so Hindi text renders in whatever family the
// user chose. Once per family.
void addTextFallbacks(const QString& family);

// Registers the bundled fonts and the text fallbacks with the application once; later calls
// do nothing.
void load();

}
