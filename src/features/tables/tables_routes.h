#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The tables feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(TablesRoutes.tables)`); `module` is the QML module holding its screens.
class TablesRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString tables READ tables CONSTANT)
    Q_PROPERTY(QString tableLayout READ tableLayout CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.tables";

    static QString tables() { return QStringLiteral("/tables"); }
    static QString tableLayout() { return QStringLiteral("/table-layout"); }
};
