#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The operator console's paths, named once; `module` is the QML module holding its screens.
class SuperAdminRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString dashboard READ dashboard CONSTANT)
    Q_PROPERTY(QString users READ users CONSTANT)
    Q_PROPERTY(QString manageAdmins READ manageAdmins CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.super_admin";

    static QString dashboard() { return QStringLiteral("/super-admin"); }
    static QString users() { return QStringLiteral("/super-admin/users"); }
    static QString userDetailPattern() { return QStringLiteral("/super-admin/users/:id"); }
    // One store account's page.
    Q_INVOKABLE static QString userDetail(const QString& storeId) { return users() + QLatin1Char('/') + storeId; }
    static QString manageAdmins() { return QStringLiteral("/super-admin/manage-admins"); }
};
