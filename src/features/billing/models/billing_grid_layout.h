#pragma once
#include <QSizeF>

// How the phone and tablet till choose their presentation and lay out their product grids. The
// phone grid has a column count cycled by one button; the tablet grid follows the window's
// width class beside a fixed cart panel.
namespace BillingGridLayout {

enum class Presentation { desktop, tablet, phone };

// Desktop from 1024; the tablet layout for tablet-class windows at least 768 wide; the phone
// layout below that, including tablet-class windows 600 to 767 wide.
Presentation presentationFor(double windowWidth);

constexpr int initialPhoneColumns = 2;
constexpr double phoneSpacing = 10;
constexpr double phoneSideMargin = 12;
constexpr double phoneBottomMargin = 80;
constexpr double cartPanelWidth = 320;

// 2 → 3 → 4 → 2.
int nextPhoneColumns(int columns);
// Tiles 0.85 as wide as tall, never lower than the text under the picture needs at the user's
// text scale.
QSizeF phoneTileSize(double gridWidth, int columns, double textScale);
// Tiles 0.7 as wide as tall, in the columns, gaps and padding of the window's width.
QSizeF tabletTileSize(double productAreaWidth, double windowWidth);

}  // namespace BillingGridLayout
