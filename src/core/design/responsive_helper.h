#pragma once
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Every layout decision reads one width: the window's, or inside the desktop shell the panel's.
// Each bound is "below": a width equal to a bound falls into the next band.
class ResponsiveHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum DeviceType { mobile, tablet, desktop, desktopLarge };
    Q_ENUM(DeviceType)

    using QObject::QObject;

    Q_INVOKABLE static DeviceType getDeviceType(qreal width);
    Q_INVOKABLE static bool isMobile(qreal width) { return getDeviceType(width) == mobile; }
    Q_INVOKABLE static bool isTablet(qreal width) { return getDeviceType(width) == tablet; }
    Q_INVOKABLE static bool isDesktop(qreal width) { return getDeviceType(width) >= desktop; }
    Q_INVOKABLE static bool isDesktopLarge(qreal width) { return getDeviceType(width) == desktopLarge; }
    Q_INVOKABLE static qreal pagePadding(qreal width);
    Q_INVOKABLE static int gridColumns(qreal width);
    Q_INVOKABLE static qreal spacing(qreal width);
    Q_INVOKABLE static qreal modalPadding(qreal width);
    Q_INVOKABLE static qreal buttonHeight(qreal width);
    // One value per device type, in the enum's order.
    Q_INVOKABLE static QVariant value(qreal width, const QVariant& onMobile, const QVariant& onTablet,
                                      const QVariant& onDesktop, const QVariant& onDesktopLarge);
    // The tablet side rail's width preset by device type.
    Q_INVOKABLE static qreal sidebarWidth(qreal width);
    // "DeviceType." and the value name.
    static QString deviceTypeText(DeviceType type);
};
