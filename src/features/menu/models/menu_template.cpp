/*
 * Describes the guest menu's templates for the pages that offer or draw them. Labels and
 * descriptions come from a table here, while keys and colours come from MenuPalettes. theme() maps
 * a palette onto the roles of a Material theme, and describe() gathers the texts, the palette and
 * that theme in one map for QML. Colours leave as text in both maps.
 */
#include "features/menu/models/menu_template.h"

namespace {
struct TemplateRow
{
    MenuTemplate value;
    const char* label;
    const char* description;
};

const QList<TemplateRow>& templateRows()
{
    // The rows must stand in the order of the enum's values, because templateRow() uses the value
    // as an index. A new template needs its row at the matching place.
    static const QList<TemplateRow> rows = {
        {MenuTemplate::heritage, "Traditional Heritage", "Banana leaves, parchment and earthy colours"},
        {MenuTemplate::premium, "Premium Black & Gold", "Dark stone, glowing gold and luxury presentation"},
        {MenuTemplate::organic, "Fresh Organic", "Mint green, white and playful rounded cards"},
        {MenuTemplate::classic, "Classic Cream & Green", "Warm cream, green buttons and simple white menu cards"},
    };
    return rows;
}

const TemplateRow& templateRow(MenuTemplate menuTemplate)
{
    // at() expects a valid index, so a value without a row must not be passed in.
    return templateRows().at(int(menuTemplate));
}

QString colourText(const QColor& colour)
{
    // Opaque colours give "#rrggbb". Others give "#aarrggbb" with the alpha first, the form QML
    // reads, so that transparency is not lost.
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}
}

// The keys are the names QML looks up, so a renamed key must be changed there as well.
QVariantMap MenuTemplateTheme::toVariantMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("dark"), dark);
    map.insert(QStringLiteral("primary"), colourText(primary));
    map.insert(QStringLiteral("onPrimary"), colourText(onPrimary));
    map.insert(QStringLiteral("background"), colourText(background));
    map.insert(QStringLiteral("surface"), colourText(surface));
    map.insert(QStringLiteral("onSurface"), colourText(onSurface));
    map.insert(QStringLiteral("onSurfaceVariant"), colourText(onSurfaceVariant));
    map.insert(QStringLiteral("outline"), colourText(outline));
    map.insert(QStringLiteral("chipBackground"), colourText(chipBackground));
    map.insert(QStringLiteral("chipLabel"), colourText(chipLabel));
    map.insert(QStringLiteral("chipSelected"), colourText(chipSelected));
    map.insert(QStringLiteral("chipBorder"), colourText(chipBorder));
    map.insert(QStringLiteral("buttonBackground"), colourText(buttonBackground));
    map.insert(QStringLiteral("buttonForeground"), colourText(buttonForeground));
    map.insert(QStringLiteral("buttonRadius"), buttonRadius);
    map.insert(QStringLiteral("headingFamily"), headingFamily);
    return map;
}

namespace MenuTemplates {

QList<MenuTemplate> all()
{
    return {MenuTemplate::heritage, MenuTemplate::premium, MenuTemplate::organic, MenuTemplate::classic};
}

QString key(MenuTemplate menuTemplate)
{
    // Taken from MenuPalettes, as fromKey() is, so that writing and reading a template use the
    // same keys.
    return MenuPalettes::key(menuTemplate);
}

QString label(MenuTemplate menuTemplate)
{
    return QString::fromUtf8(templateRow(menuTemplate).label);
}

QString description(MenuTemplate menuTemplate)
{
    return QString::fromUtf8(templateRow(menuTemplate).description);
}

QString textForm(MenuTemplate menuTemplate)
{
    return QStringLiteral("MenuTemplate.") + key(menuTemplate);
}

MenuTemplate fromKey(const QVariant& value)
{
    return MenuPalettes::fromKey(value);
}

const MenuPalette& palette(MenuTemplate menuTemplate)
{
    return MenuPalettes::of(menuTemplate);
}

QColor onPrimary(MenuTemplate menuTemplate)
{
    return palette(menuTemplate).onAccent;
}

MenuTemplateTheme theme(MenuTemplate menuTemplate)
{
    // A reference to the palette itself; the theme below takes copies of its colours.
    const MenuPalette& colours = palette(menuTemplate);
    MenuTemplateTheme theme;
    theme.dark = colours.dark;
    theme.primary = colours.accent;
    theme.onPrimary = colours.onAccent;
    theme.background = colours.page;
    theme.surface = colours.card;
    theme.onSurface = colours.text;
    theme.onSurfaceVariant = colours.muted;
    theme.outline = colours.outline;
    theme.chipBackground = colours.card;
    theme.chipLabel = colours.text;
    // The alpha is changed on the theme's copy, which leaves the palette's accent opaque for the
    // buttons. At 0.18 the alpha is 46 of 255, so colourText() writes this colour as "#2e" and the
    // six digits of the accent.
    theme.chipSelected = colours.accent;
    theme.chipSelected.setAlphaF(0.18f);
    theme.chipBorder = colours.outline;
    theme.buttonBackground = colours.accent;
    theme.buttonForeground = colours.onAccent;
    // Palettes have no radius for buttons, so they follow the rounding of the cards.
    theme.buttonRadius = colours.cardRadius;
    // An empty family is how a template without serif headings asks for the theme's own font.
    theme.headingFamily = colours.serifHeadings ? serifFamily : QString();
    return theme;
}

QVariantMap describe(MenuTemplate menuTemplate)
{
    const MenuPalette& colours = palette(menuTemplate);
    QVariantMap map;
    map.insert(QStringLiteral("key"), key(menuTemplate));
    map.insert(QStringLiteral("label"), label(menuTemplate));
    map.insert(QStringLiteral("description"), description(menuTemplate));
    map.insert(QStringLiteral("page"), colourText(colours.page));
    map.insert(QStringLiteral("accent"), colourText(colours.accent));
    map.insert(QStringLiteral("onAccent"), colourText(colours.onAccent));
    map.insert(QStringLiteral("card"), colourText(colours.card));
    map.insert(QStringLiteral("text"), colourText(colours.text));
    map.insert(QStringLiteral("muted"), colourText(colours.muted));
    map.insert(QStringLiteral("outline"), colourText(colours.outline));
    map.insert(QStringLiteral("titleBox"), colourText(colours.titleBox));
    map.insert(QStringLiteral("cardRadius"), colours.cardRadius);
    map.insert(QStringLiteral("titleBoxRadius"), colours.titleBoxRadius);
    map.insert(QStringLiteral("cardBorder"), colours.cardBorder);
    map.insert(QStringLiteral("dark"), colours.dark);
    map.insert(QStringLiteral("headingFamily"), colours.serifHeadings ? serifFamily : QString());
    // The theme is nested under its own key because it shares names such as "dark" and "outline"
    // with the palette entries above.
    map.insert(QStringLiteral("theme"), theme(menuTemplate).toVariantMap());
    return map;
}
}
