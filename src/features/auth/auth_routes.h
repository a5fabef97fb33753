#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The auth feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(AuthRoutes.demo)`); `module` is the QML module holding its screens.
class AuthRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString demo READ demo CONSTANT)
    Q_PROPERTY(QString login READ login CONSTANT)
    Q_PROPERTY(QString registration READ registration CONSTANT)
    Q_PROPERTY(QString forgotPassword READ forgotPassword CONSTANT)
    Q_PROPERTY(QString desktopLogin READ desktopLogin CONSTANT)
    Q_PROPERTY(QString verifyPhonePage READ verifyPhonePage CONSTANT)
    Q_PROPERTY(QString shopSetup READ shopSetup CONSTANT)
    Q_PROPERTY(QString verifyEmail READ verifyEmail CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.auth";

    static QString demo() { return QStringLiteral("/demo"); }
    static QString login() { return QStringLiteral("/login"); }
    static QString registration() { return QStringLiteral("/register"); }
    static QString forgotPassword() { return QStringLiteral("/forgot-password"); }
    static QString desktopLogin() { return QStringLiteral("/desktop-login"); }
    static QString verifyPhonePage() { return QStringLiteral("/src/pages/verify-phone.html"); }
    static QString shopSetup() { return QStringLiteral("/shop-setup"); }
    static QString verifyEmail() { return QStringLiteral("/verify-email"); }
};
