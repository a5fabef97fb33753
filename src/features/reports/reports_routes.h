#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The reports feature's paths, named once: its descriptors route them and screens go to them;
// `module` is the QML module holding its screens.
class ReportsRoutes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString reports READ reports CONSTANT)
    Q_PROPERTY(QString peakHours READ peakHours CONSTANT)
    Q_PROPERTY(QString itemSales READ itemSales CONSTANT)
public:
    using QObject::QObject;

    static constexpr auto module = "features.reports";

    static QString reports() { return QStringLiteral("/reports"); }
    static QString peakHours() { return QStringLiteral("/reports/peak-hours"); }
    static QString itemSales() { return QStringLiteral("/reports/item-sales"); }
};
