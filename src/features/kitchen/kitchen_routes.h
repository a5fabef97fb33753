#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The kitchen feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(KitchenRoutes.kitchen)`); `module` is the QML module holding its screens.
class KitchenRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString kitchen READ kitchen CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.kitchen";

    static QString kitchen() { return QStringLiteral("/kitchen"); }
};
