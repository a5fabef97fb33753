/*
 * Gives C++ route descriptors and QML screens one shared source for the feature's paths. The
 * static functions serve C++, and the constant properties expose the plain paths to QML through
 * the singleton.
 */
#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The products feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(ProductsRoutes.products)`); `module` is the QML module holding its screens.
class ProductsRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString products READ products CONSTANT)
    Q_PROPERTY(QString product READ product CONSTANT)
    Q_PROPERTY(QString ingredients READ ingredients CONSTANT)
    Q_PROPERTY(QString combos READ combos CONSTANT)
    Q_PROPERTY(QString dailySpecials READ dailySpecials CONSTANT)
    Q_PROPERTY(QString vendors READ vendors CONSTANT)
    Q_PROPERTY(QString wastage READ wastage CONSTANT)
public:
    using QObject::QObject;

    // A plain C++ constant and not a property, so QML does not see it.
    static constexpr auto module = "features.products";

    static QString products() { return QStringLiteral("/products"); }
    // The pattern for the router, with ":id" as its parameter; productOf builds a real path.
    static QString product() { return QStringLiteral("/product/:id"); }
    // productOf("42") gives "/product/42"; the id is appended unchanged.
    static QString productOf(const QString& id) { return QStringLiteral("/product/") + id; }
    static QString ingredients() { return QStringLiteral("/ingredients"); }
    static QString combos() { return QStringLiteral("/combos"); }
    static QString dailySpecials() { return QStringLiteral("/daily-specials"); }
    static QString vendors() { return QStringLiteral("/vendors"); }
    static QString wastage() { return QStringLiteral("/wastage"); }
};
