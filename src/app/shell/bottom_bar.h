#pragma once
#include <QList>
#include <QString>

// One item of the phone's bottom bar.
struct BottomBarItem
{
    enum class Kind { Blank, Panel, More };
    Kind kind = Kind::Blank;
    int index = -1;    // the panel index of a Panel item
    QString label;
    QString icon;

    friend bool operator==(const BottomBarItem&, const BottomBarItem&) = default;
};

struct BottomBar
{
    QList<BottomBarItem> items;
    int activePosition = 0;
};

// The phone's bottom bar: "Walk-in", the products text and "Tables" when visible, then "More";
// a blank item leads while fewer than two items stand. The item of the selected panel is
// active, else "More".
BottomBar bottomBarFor(const QList<int>& visibleIndices, int selectedIndex, const QString& productsLabel);
