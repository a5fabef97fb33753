/*
 * Chooses the button widths by testing for the stacked layout first, then three across, then two
 * over one.
 */
#include "features/staff/models/register_action_layout.h"

RegisterActionLayout RegisterActionLayout::of(double width, bool closed, double textScale)
{
    const bool largeText = 14 * textScale > 18;
    if (closed || width < 340 || largeText)
        return {width, width, width, width};
    if (width >= 600) {
        // Three buttons have two gaps between them: width 624 gives (624 - 24) / 3 = 200.
        const double third = (width - 2 * gap) / 3;
        return {third, third, third, width};
    }
    const double half = (width - gap) / 2;
    return {half, half, width, width};
}
