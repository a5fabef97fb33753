#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/reports/menu-performance": the 20 best sellers of a period (the last seven days at first),
// the ten best of them against the ten slowest.
class MenuPerformanceScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool empty READ empty NOTIFY resultChanged)
    // Maps {name, line "Qty: 5 · Revenue: ₹450", revenueText "₹450"}, best first.
    Q_PROPERTY(QVariantList topSellers READ topSellers NOTIFY resultChanged)
    // Maps {name, line "Qty: 1"}, slowest first; none with ten products or fewer.
    Q_PROPERTY(QVariantList slowMovers READ slowMovers NOTIFY resultChanged)
public:
    static constexpr int shown = 10;

    explicit MenuPerformanceScreenModel(QObject* parent = nullptr);
    explicit MenuPerformanceScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    bool empty() const { return m_products.isEmpty(); }
    QVariantList topSellers() const;
    QVariantList slowMovers() const;

protected:
    void query() override;

private:
    QList<ProductSales> m_products;
};
