#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The registers' paths, named once: their descriptors route them and screens go to them;
// `module` is the QML module holding their screens.
class ComplianceRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString licenses READ licenses CONSTANT)
    Q_PROPERTY(QString equipment READ equipment CONSTANT)
    Q_PROPERTY(QString complaints READ complaints CONSTANT)
    Q_PROPERTY(QString events READ events CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.compliance";

    static QString licenses() { return QStringLiteral("/licenses"); }
    static QString equipment() { return QStringLiteral("/equipment"); }
    static QString complaints() { return QStringLiteral("/complaints"); }
    static QString events() { return QStringLiteral("/events"); }
};
