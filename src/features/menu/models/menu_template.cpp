#include "features/menu/models/menu_template.h"

namespace {
struct TemplateRow
{
    MenuTemplate value;
    const char* key;
    const char* label;
    const char* description;
    MenuPalette palette;
};

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

const QList<TemplateRow>& templateRows()
{
    static const QList<TemplateRow> rows = {
        {MenuTemplate::heritage, "heritage", "Traditional Heritage", "Banana leaves, parchment and earthy colours",
         {rgb(0xF6ECD5), rgb(0x008B50), rgb(0xFFFFFF), rgb(0xFFF8E8), rgb(0x502B13), rgb(0x78624A), rgb(0xD9C29B),
          rgb(0xFFF8E8), 12, 12, true, false, true}},
        {MenuTemplate::premium, "premium", "Premium Black & Gold", "Dark stone, glowing gold and luxury presentation",
         {rgb(0x111413), rgb(0xF5BE4F), rgb(0x111413), rgb(0x1C201E), rgb(0xFFE5A3), rgb(0xD2CAB6), rgb(0x9D7934),
          rgb(0x1C201E), 24, 24, true, true, true}},
        {MenuTemplate::organic, "organic", "Fresh Organic", "Mint green, white and playful rounded cards",
         {rgb(0xF3FAF6), rgb(0x008B50), rgb(0xFFFFFF), rgb(0xFFFFFF), rgb(0x073C30), rgb(0x4D7064), rgb(0xD5EADF),
          rgb(0xFFFFFF), 24, 24, true, false, false}},
        {MenuTemplate::classic, "classic", "Classic Cream & Green", "Warm cream, green buttons and simple white menu cards",
         {rgb(0xFFFCF5), rgb(0x159447), rgb(0xFFFFFF), rgb(0xFFFFFF), rgb(0x123C2A), rgb(0x557066), rgb(0x9BD5A5),
          rgb(0xE1F4E4), 22, 18, false, false, false}},
    };
    return rows;
}

const TemplateRow& templateRow(MenuTemplate menuTemplate)
{
    return templateRows().at(int(menuTemplate));
}

QString colourText(const QColor& colour)
{
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}
}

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
    return QString::fromLatin1(templateRow(menuTemplate).key);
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
    if (value.typeId() != QMetaType::QString)
        return MenuTemplate::organic;
    const QString text = value.toString();
    for (const TemplateRow& row : templateRows())
        if (text == QLatin1String(row.key))
            return row.value;
    return MenuTemplate::organic;
}

const MenuPalette& palette(MenuTemplate menuTemplate)
{
    return templateRow(menuTemplate).palette;
}

QColor onPrimary(MenuTemplate menuTemplate)
{
    return palette(menuTemplate).onAccent;
}

MenuTemplateTheme theme(MenuTemplate menuTemplate)
{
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
    theme.chipSelected = colours.accent;
    theme.chipSelected.setAlphaF(0.18f);
    theme.chipBorder = colours.outline;
    theme.buttonBackground = colours.accent;
    theme.buttonForeground = colours.onAccent;
    theme.buttonRadius = colours.cardRadius;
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
    map.insert(QStringLiteral("theme"), theme(menuTemplate).toVariantMap());
    return map;
}
}
