#include "core/design/app_colors.h"

#include "core/modules/service_set.h"

#include <QQmlEngine>
#include <algorithm>

AppColors::AppColors(QObject* parent)
    : QObject(parent),
      m_primary(QColor::fromRgba(0xFF10B981)),
      m_primaryDark(QColor::fromRgba(0xFF059669)),
      m_primaryBg(QColor::fromRgba(0xFFECFDF5)),
      m_secondary(m_primary),
      m_secondaryDark(m_primaryDark)
{
}

AppColors* AppColors::create(QQmlEngine* engine, QJSEngine*)
{
    if (const ServiceSet* services = ServiceSet::of(engine)) {
        if (AppColors* colors = services->find<AppColors>()) {
            QQmlEngine::setObjectOwnership(colors, QQmlEngine::CppOwnership);
            return colors;
        }
    }
    return new AppColors(nullptr);
}

QColor AppColors::darken(const QColor& color, double amount)
{
    const QColor hsl = color.toHsl();
    const double lightness = std::clamp(hsl.lightnessF() - amount, 0.0, 1.0);
    // Grey has no hue (−1); any hue gives the same grey.
    const double hue = std::max(0.0, double(hsl.hslHueF()));
    return QColor::fromHslF(hue, hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

void AppColors::updatePrimary(const QColor& color)
{
    m_primary = color.toRgb();
    m_primaryDark = darken(m_primary, 0.1);
    m_primaryBg = QColor(m_primary.red(), m_primary.green(), m_primary.blue());
    m_primaryBg.setAlphaF(0.08);
    m_secondary = m_primary;
    m_secondaryDark = m_primaryDark;
    emit changed();
}
