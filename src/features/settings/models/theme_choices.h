#pragma once
#include <QString>
#include <QStringList>

// What the theme controls offer, the same on the theme page and the General tab.
namespace ThemeChoices {

// The eight primary colours, as the swatches show them.
QStringList swatches();
QStringList fontFamilies();
// The font-size slider's word: "Small" to 0.9, "Compact" to 1.05, "Large" above.
QString sizeWord(double scale);

}  // namespace ThemeChoices
