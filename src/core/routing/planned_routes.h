#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The paths of screens not built yet that something already links to, named once for the
// placeholders standing in for them and the links leading there. Each moves into its feature's
// routes when the screen is built.
class PlannedRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString notifications READ notifications CONSTANT)
    Q_PROPERTY(QString support READ support CONSTANT)
public:
    using QObject::QObject;

    static QString notifications() { return QStringLiteral("/notifications"); }
    static QString support() { return QStringLiteral("/support"); }
};
