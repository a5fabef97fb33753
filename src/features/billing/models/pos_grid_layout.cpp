/*
 * Sizes the desktop grid's tiles: the column count sets the gap, both give the width, and the
 * width gives the height.
 */
#include "features/billing/models/pos_grid_layout.h"

#include <algorithm>

namespace PosGridLayout {

int nextColumnCount(int columns)
{
    return columns >= maxColumns ? minColumns : columns + 1;
}

double spacing(int columns)
{
    return columns < 6 ? 16 : 8;
}

double tileWidth(double gridWidth, int columns)
{
    return (gridWidth - (columns - 1) * spacing(columns)) / columns;
}

bool isCompact(double width)
{
    return width < compactTileWidth;
}

double minimumTileHeight(double width, double textScale)
{
    if (isCompact(width))
        return 0.85 * width + 100 * textScale + 48;
    return 0.6 * width + 43 * textScale + 56;
}

QSizeF tileSize(double gridWidth, int columns, double textScale)
{
    const double width = tileWidth(gridWidth, columns);
    // A grid 1000 wide with 6 columns gives tiles (1000 - 5 * 8) / 6 = 160 wide and about 213
    // high. The minimum is 195 at text scale 1, but 238 at scale 2, where it wins.
    return QSizeF(width, std::max(width / aspectRatio, minimumTileHeight(width, textScale)));
}

}  // namespace PosGridLayout
