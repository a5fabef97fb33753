/*
 * Holds the settings paths as static functions that C++ calls directly, and offers the same
 * functions to QML as constant properties of a singleton. Both sides therefore read one set of
 * strings, and a path changed here changes for the route table and for QML navigation together.
 */
#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The settings feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(SettingsRoutes.settings)`); `module` is the QML module holding its screens.
class SettingsRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString settings READ settings CONSTANT)
    Q_PROPERTY(QString general READ general CONSTANT)
    Q_PROPERTY(QString account READ account CONSTANT)
    Q_PROPERTY(QString hardware READ hardware CONSTANT)
    Q_PROPERTY(QString billing READ billing CONSTANT)
    Q_PROPERTY(QString attendance READ attendance CONSTANT)
    Q_PROPERTY(QString tab READ tab CONSTANT)
    Q_PROPERTY(QString network READ network CONSTANT)
    Q_PROPERTY(QString theme READ theme CONSTANT)
public:
    using QObject::QObject;

    // Not a QML property, unlike the paths; the C++ descriptors read it.
    static constexpr auto module = "features.settings";

    static QString settings() { return QStringLiteral("/settings"); }
    static QString general() { return QStringLiteral("/settings/general"); }
    static QString account() { return QStringLiteral("/settings/account"); }
    static QString hardware() { return QStringLiteral("/settings/hardware"); }
    static QString billing() { return QStringLiteral("/settings/billing"); }
    static QString attendance() { return QStringLiteral("/settings/attendance"); }
    // A pattern for the route table, not a place to navigate to. The general, account, hardware
    // and billing paths have no route entry of their own and reach the workspace screen through
    // it.
    static QString tab() { return QStringLiteral("/settings/:tab"); }
    static QString network() { return QStringLiteral("/settings/network"); }
    static QString theme() { return QStringLiteral("/settings/theme"); }
};
