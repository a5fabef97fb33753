/*
 * Keeps each guest-menu design's colours and shapes in one table and translates between a design
 * and its text key. The enum value serves as row index in one direction, and a search by key text
 * serves the other. The table is built on first use and is not changed afterwards.
 */
#include "domain/guest/menu_palette.h"

#include <QList>

namespace {
struct PaletteRow
{
    MenuTemplate value;
    const char* key;
    MenuPalette palette;
};

QColor rgb(QRgb value)
{
    // fromRgb() ignores the alpha bits, so the six-digit literals below give opaque colours.
    return QColor::fromRgb(value);
}

const QList<PaletteRow>& paletteRows()
{
    // The rows must keep the enumerators' order, since key() and of() index by int(menuTemplate):
    // premium is 1, the second row.
    static const QList<PaletteRow> rows = {
        {MenuTemplate::heritage, "heritage",
         {rgb(0xF6ECD5), rgb(0x008B50), rgb(0xFFFFFF), rgb(0xFFF8E8), rgb(0x502B13), rgb(0x78624A), rgb(0xD9C29B),
          rgb(0xFFF8E8), 12, 12, true, false, true}},
        {MenuTemplate::premium, "premium",
         {rgb(0x111413), rgb(0xF5BE4F), rgb(0x111413), rgb(0x1C201E), rgb(0xFFE5A3), rgb(0xD2CAB6), rgb(0x9D7934),
          rgb(0x1C201E), 24, 24, true, true, true}},
        {MenuTemplate::organic, "organic",
         {rgb(0xF3FAF6), rgb(0x008B50), rgb(0xFFFFFF), rgb(0xFFFFFF), rgb(0x073C30), rgb(0x4D7064), rgb(0xD5EADF),
          rgb(0xFFFFFF), 24, 24, true, false, false}},
        {MenuTemplate::classic, "classic",
         {rgb(0xFFFCF5), rgb(0x159447), rgb(0xFFFFFF), rgb(0xFFFFFF), rgb(0x123C2A), rgb(0x557066), rgb(0x9BD5A5),
          rgb(0xE1F4E4), 22, 18, false, false, false}},
    };
    return rows;
}
}

namespace MenuPalettes {

QString key(MenuTemplate menuTemplate)
{
    return QString::fromLatin1(paletteRows().at(int(menuTemplate)).key);
}

MenuTemplate fromKey(const QVariant& value)
{
    // toString() would also convert a byte array that holds a key, so the type is checked first.
    if (value.typeId() != QMetaType::QString)
        return MenuTemplate::organic;
    const QString text = value.toString();
    for (const PaletteRow& row : paletteRows())
        if (text == QLatin1String(row.key))
            return row.value;
    return MenuTemplate::organic;
}

const MenuPalette& of(MenuTemplate menuTemplate)
{
    return paletteRows().at(int(menuTemplate)).palette;
}

}
