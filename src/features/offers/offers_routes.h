#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The offers feature's paths, named once: its descriptors route them and screens go to them;
// `module` is the QML module holding its screens.
class OffersRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString offers READ offers CONSTANT)
    Q_PROPERTY(QString coupons READ coupons CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.offers";

    static QString offers() { return QStringLiteral("/offers"); }
    // The older path, which leads to the offers page.
    static QString coupons() { return QStringLiteral("/coupons"); }
};
