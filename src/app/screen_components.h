#pragma once
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The QML file of every screen the catalogue declares with one, by screen name, and the shell
// of every placeholder, for the view that shows the router's pages.
class ScreenComponents : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap byScreen READ byScreen CONSTANT)
    Q_PROPERTY(QVariantMap placeholderShells READ placeholderShells CONSTANT)
public:
    using QObject::QObject;

    static QVariantMap byScreen();
    // By screen name, the shell a page outside every shell shows its placeholder in while it
    // is not built.
    static QVariantMap placeholderShells();
};
