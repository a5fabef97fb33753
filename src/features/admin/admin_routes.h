#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The admin feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(AdminRoutes.members)`); `module` is the QML module holding its screens.
class AdminRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString members READ members CONSTANT)
    Q_PROPERTY(QString memberPermissions READ memberPermissions CONSTANT)
    Q_PROPERTY(QString permissions READ permissions CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.admin";

    static QString members() { return QStringLiteral("/members"); }
    static QString memberPermissions() { return QStringLiteral("/members/permissions"); }
    static QString permissions() { return QStringLiteral("/permissions"); }
};
