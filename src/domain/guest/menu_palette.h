#pragma once
#include <QColor>
#include <QString>
#include <QVariant>

// The four designs of the guest menu, in the picker's order.
enum class MenuTemplate { heritage, premium, organic, classic };

// One template's colours and shapes: the one table the app's menu, its previews and the
// served pages read.
struct MenuPalette
{
    QColor page;        // page and top-bar background, header box
    QColor accent;
    QColor onAccent;
    QColor card;        // item cards
    QColor text;        // ink: names, prices, headings
    QColor muted;       // subtitles
    QColor outline;     // borders
    QColor titleBox;    // the header's title box
    int cardRadius;
    int titleBoxRadius;
    bool cardBorder;
    bool dark;
    bool serifHeadings;
};

namespace MenuPalettes {
QString key(MenuTemplate menuTemplate);
// The template whose key is exactly the value; anything else (missing, null, another text or
// case, not text) is organic.
MenuTemplate fromKey(const QVariant& value);
const MenuPalette& of(MenuTemplate menuTemplate);
}
