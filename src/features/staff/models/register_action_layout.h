#pragma once

// How wide each button of a person's register page stands, by the width the body gives them.
// Full width when the register is closed, below 340 or at a text scale that makes 14-point text
// larger than 18 points; from 600 all three in one line; between, the two movement buttons side
// by side over "Close Register".
struct RegisterActionLayout
{
    static constexpr double gap = 12;

    double cashIn = 0;
    double expense = 0;
    double close = 0;
    double reopen = 0;

    static RegisterActionLayout of(double width, bool closed, double textScale);
};
