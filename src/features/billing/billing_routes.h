#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The billing feature's paths, named once: its descriptors route them and screens go to them
// (`Navigator.go(BillingRoutes.billing)`); `module` is the QML module holding its screens.
class BillingRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString billing READ billing CONSTANT)
    Q_PROPERTY(QString bills READ bills CONSTANT)
    Q_PROPERTY(QString gstExport READ gstExport CONSTANT)
    Q_PROPERTY(QString orderBill READ orderBill CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.billing";

    static QString billing() { return QStringLiteral("/billing"); }
    static QString bills() { return QStringLiteral("/bills"); }
    static QString gstExport() { return QStringLiteral("/gst-export"); }
    static QString orderBill() { return QStringLiteral("/orders/:id/bill"); }
};
