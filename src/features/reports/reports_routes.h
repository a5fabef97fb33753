/*
 * Gives C++ and QML one source for the reports paths. QML reads them as constant properties of a
 * singleton, while C++ calls the same static getters without an object, as the reports module does
 * for its descriptors.
 */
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
    Q_PROPERTY(QString dashboard READ dashboard CONSTANT)
    Q_PROPERTY(QString reports READ reports CONSTANT)
    Q_PROPERTY(QString peakHours READ peakHours CONSTANT)
    Q_PROPERTY(QString itemSales READ itemSales CONSTANT)
    Q_PROPERTY(QString menuPerformance READ menuPerformance CONSTANT)
    Q_PROPERTY(QString weekly READ weekly CONSTANT)
    Q_PROPERTY(QString pnl READ pnl CONSTANT)
    Q_PROPERTY(QString comparative READ comparative CONSTANT)
    Q_PROPERTY(QString feedback READ feedback CONSTANT)
public:
    using QObject::QObject;

    // It has no property, so only C++ can read it.
    static constexpr auto module = "features.reports";

    // Each getter backs the property that names it in READ, so the two have to be renamed
    // together. The strings do not change, which is why the properties need no notify signal.
    static QString dashboard() { return QStringLiteral("/dashboard"); }
    static QString reports() { return QStringLiteral("/reports"); }
    static QString peakHours() { return QStringLiteral("/reports/peak-hours"); }
    static QString itemSales() { return QStringLiteral("/reports/item-sales"); }
    static QString menuPerformance() { return QStringLiteral("/reports/menu-performance"); }
    static QString weekly() { return QStringLiteral("/reports/weekly"); }
    static QString pnl() { return QStringLiteral("/reports/pnl"); }
    static QString comparative() { return QStringLiteral("/reports/comparative"); }
    static QString feedback() { return QStringLiteral("/reports/feedback"); }
};
