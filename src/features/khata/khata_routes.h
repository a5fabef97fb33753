#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The khata feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(KhataRoutes.khata)`); `module` is the QML module holding its screens.
class KhataRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString khata READ khata CONSTANT)
    Q_PROPERTY(QString customer READ customer CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.khata";

    static QString khata() { return QStringLiteral("/khata"); }
    static QString customer() { return QStringLiteral("/customer/:id"); }
};
