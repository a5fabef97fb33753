/*
 * Multiplies a type scale by one factor, size by size, into a new value.
 */
#include "features/settings/models/theme_data.h"

TextTheme TextTheme::scaled(double scale) const
{
    // Starts with the default sizes, so a size added to the struct but not here would stay
    // unscaled. At 1.4 a bodyMedium of 14 becomes 19.6.
    TextTheme t;
    t.displayLarge = displayLarge * scale;
    t.displayMedium = displayMedium * scale;
    t.displaySmall = displaySmall * scale;
    t.headlineLarge = headlineLarge * scale;
    t.headlineMedium = headlineMedium * scale;
    t.headlineSmall = headlineSmall * scale;
    t.titleLarge = titleLarge * scale;
    t.titleMedium = titleMedium * scale;
    t.titleSmall = titleSmall * scale;
    t.bodyLarge = bodyLarge * scale;
    t.bodyMedium = bodyMedium * scale;
    t.bodySmall = bodySmall * scale;
    t.labelLarge = labelLarge * scale;
    t.labelMedium = labelMedium * scale;
    t.labelSmall = labelSmall * scale;
    return t;
}
