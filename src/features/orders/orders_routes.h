#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The orders feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(OrdersRoutes.orders)`); `module` is the QML module holding its screens.
class OrdersRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString orders READ orders CONSTANT)
    Q_PROPERTY(QString newOrder READ newOrder CONSTANT)
    Q_PROPERTY(QString order READ order CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.orders";

    static QString orders() { return QStringLiteral("/orders"); }
    static QString newOrder() { return QStringLiteral("/orders/new"); }
    static QString order() { return QStringLiteral("/orders/:id"); }
};
