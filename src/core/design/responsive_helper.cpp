#include "core/design/responsive_helper.h"

#include <QMetaEnum>
#include <QVariant>
#include <array>

namespace {

// The eight width bands of the derived values: below 360, 390, 428, 600, 1024, 1440, 1920, and beyond.
int band(qreal width)
{
    static constexpr std::array<qreal, 7> bounds{360, 390, 428, 600, 1024, 1440, 1920};
    int i = 0;
    while (i < int(bounds.size()) && width >= bounds[i])
        ++i;
    return i;
}

template <typename T>
T byBand(qreal width, const std::array<T, 8>& values)
{
    return values[band(width)];
}

}

ResponsiveHelper::DeviceType ResponsiveHelper::getDeviceType(qreal width)
{
    if (width < 600)
        return mobile;
    if (width < 1024)
        return tablet;
    if (width < 1920)
        return desktop;
    return desktopLarge;
}

qreal ResponsiveHelper::pagePadding(qreal width)
{
    return byBand<qreal>(width, {8, 10, 12, 14, 16, 20, 20, 24});
}

int ResponsiveHelper::gridColumns(qreal width)
{
    return byBand<int>(width, {2, 3, 3, 4, 3, 4, 5, 6});
}

qreal ResponsiveHelper::spacing(qreal width)
{
    return byBand<qreal>(width, {6, 8, 8, 10, 12, 12, 12, 12});
}

qreal ResponsiveHelper::modalPadding(qreal width)
{
    return byBand<qreal>(width, {10, 12, 14, 14, 16, 16, 16, 16});
}

qreal ResponsiveHelper::buttonHeight(qreal width)
{
    return byBand<qreal>(width, {40, 44, 44, 44, 48, 48, 48, 48});
}

QVariant ResponsiveHelper::value(qreal width, const QVariant& onMobile, const QVariant& onTablet,
                                 const QVariant& onDesktop, const QVariant& onDesktopLarge)
{
    switch (getDeviceType(width)) {
    case mobile: return onMobile;
    case tablet: return onTablet;
    case desktop: return onDesktop;
    case desktopLarge: return onDesktopLarge;
    }
    return onMobile;
}

qreal ResponsiveHelper::sidebarWidth(qreal width)
{
    return value(width, 0, 72, 220, 240).toReal();
}

QString ResponsiveHelper::deviceTypeText(DeviceType type)
{
    return QStringLiteral("DeviceType.") + QString::fromLatin1(QMetaEnum::fromType<DeviceType>().valueToKey(type));
}
