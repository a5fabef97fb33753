#pragma once
#include <QSizeF>

// How the desktop till lays out its product grid: a fixed column count cycled by one button,
// tiles as wide as the columns allow and tall enough for their text at the user's text scale.
namespace PosGridLayout {

constexpr int initialColumns = 3;
constexpr int minColumns = 3;
constexpr int maxColumns = 8;
// Below this width a tile is drawn compact.
constexpr double compactTileWidth = 140;
constexpr double aspectRatio = 0.75;

// 3, 4, … 8, then back to 3.
int nextColumnCount(int columns);
// The gap between columns and between rows.
double spacing(int columns);
double tileWidth(double gridWidth, int columns);
bool isCompact(double tileWidth);
double minimumTileHeight(double tileWidth, double textScale);
QSizeF tileSize(double gridWidth, int columns, double textScale);

}  // namespace PosGridLayout
