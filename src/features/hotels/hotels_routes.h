#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The hotels feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(HotelsRoutes.hotels)`); `module` is the QML module holding its screens.
class HotelsRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString hotels READ hotels CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.hotels";

    static QString hotels() { return QStringLiteral("/hotels"); }
};
