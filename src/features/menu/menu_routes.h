#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The menu feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(MenuRoutes.qrMenu)`); `module` is the QML module holding its screens.
class MenuRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString qrMenu READ qrMenu CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.menu";

    static QString qrMenu() { return QStringLiteral("/qr-menu"); }
    // The guest menu of a store, named as the owner's preview opens it.
    Q_INVOKABLE static QString customerMenu(const QString& storeId, const QString& restaurant);
    // The page that shows the guest routes the app leaves to the browser.
    static QString guestPageLinkComponent()
    {
        return QStringLiteral("qrc:/qt/qml/features/menu/screens/GuestPageLinkScreen.qml");
    }
};
