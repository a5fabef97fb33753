#include "core/design/theme_palette.h"

ThemePalette ThemePalette::of(bool dark)
{
    const auto rgb = [](QRgb value) { return QColor::fromRgba(value); };
    ThemePalette p;
    p.surface = rgb(dark ? 0xFF1E293B : 0xFFFFFFFF);
    p.onSurface = rgb(dark ? 0xFFF8FAFC : 0xFF1E293B);
    p.muted = rgb(dark ? 0xFFCBD5E1 : 0xFF64748B);
    p.border = rgb(dark ? 0xFF475569 : 0xFFE2E8F0);
    p.background = rgb(dark ? 0xFF0F172A : 0xFFF8FAFC);
    p.inputFill = rgb(dark ? 0xFF253248 : 0xFFF1F5F9);
    p.snackBarBackground = rgb(dark ? 0xFF334155 : 0xFF1E293B);
    p.cardShadow = QColor(0, 0, 0);
    p.cardShadow.setAlphaF(dark ? 0.30f : 0.08f);
    p.error = rgb(0xFFEF4444);
    return p;
}
