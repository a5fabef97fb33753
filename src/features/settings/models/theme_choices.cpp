/*
 * Holds the fixed colours and fonts the theme controls offer, and puts a font scale into words.
 */
#include "features/settings/models/theme_choices.h"

namespace ThemeChoices {

QStringList swatches()
{
    return {QStringLiteral("#10B981"), QStringLiteral("#3B82F6"), QStringLiteral("#8B5CF6"), QStringLiteral("#EC4899"),
            QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"), QStringLiteral("#06B6D4"), QStringLiteral("#84CC16")};
}

QStringList fontFamilies()
{
    return {QStringLiteral("Inter"), QStringLiteral("Roboto"), QStringLiteral("Poppins"), QStringLiteral("Open Sans"),
            QStringLiteral("Lato")};
}

QString sizeWord(double scale)
{
    // Tested from the smallest limit up, each limit included: 0.9 gives "Small", 1.0 gives
    // "Compact" and 1.1 gives "Large".
    if (scale <= 0.9)
        return QStringLiteral("Small");
    if (scale <= 1.05)
        return QStringLiteral("Compact");
    return QStringLiteral("Large");
}

}  // namespace ThemeChoices
