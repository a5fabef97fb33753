/*
 * Picks the till's presentation from the window's width and computes the tile sizes of the phone
 * and tablet grids. Both sizes take the side margins and gaps off the width first, then split the
 * rest evenly among the columns.
 */
#include "features/billing/models/billing_grid_layout.h"

#include "core/design/responsive_helper.h"

#include <algorithm>

namespace BillingGridLayout {

Presentation presentationFor(double windowWidth)
{
    if (ResponsiveHelper::isDesktop(windowWidth))
        return Presentation::desktop;
    if (ResponsiveHelper::isTablet(windowWidth) && windowWidth >= 768)
        return Presentation::tablet;
    return Presentation::phone;
}

int nextPhoneColumns(int columns)
{
    return columns >= 4 ? 2 : columns + 1;
}

QSizeF phoneTileSize(double gridWidth, int columns, double textScale)
{
    const double width = std::max(0.0, (gridWidth - 2 * phoneSideMargin - phoneSpacing * (columns - 1)) / columns);
    const double iconSize = 40 * textScale;
    // For a grid 360 wide with 2 columns the width is (360 - 24 - 10) / 2 = 163. The ratio gives a
    // height of about 192, but text scale 1 needs (40 + 40) * 2.5 + 8 = 208, so the minimum wins.
    return {width, std::max(width / 0.85, (iconSize + 40) * 2.5 + 8)};
}

QSizeF tabletTileSize(double productAreaWidth, double windowWidth)
{
    const int columns = ResponsiveHelper::gridColumns(windowWidth);
    const double gaps = ResponsiveHelper::spacing(windowWidth) * (columns - 1);
    const double width =
        std::max(0.0, (productAreaWidth - 2 * ResponsiveHelper::pagePadding(windowWidth) - gaps) / columns);
    return {width, width / 0.7};
}

}  // namespace BillingGridLayout
