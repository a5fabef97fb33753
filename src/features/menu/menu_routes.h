#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The menu feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(MenuRoutes.qrMenu)`); `module` is the QML module holding its screens.
class MenuRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString qrMenu READ qrMenu CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.menu";

    static QString qrMenu() { return QStringLiteral("/qr-menu"); }
};
