#pragma once
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The QML file of every screen the catalogue declares with one, by screen name, for the view
// that shows the router's pages.
class ScreenComponents : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap byScreen READ byScreen CONSTANT)
public:
    using QObject::QObject;

    static QVariantMap byScreen();
};
