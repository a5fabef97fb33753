#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/reports/item-sales": the 100 best sellers of a period (the last 30 days at first), shown
// highest first by the key the sort button names: revenue, then quantity after a press.
class ItemSalesScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool byRevenue READ byRevenue NOTIFY resultChanged)
    Q_PROPERTY(QString sortText READ sortText NOTIFY resultChanged)
    // Maps {rank, name, quantityText "Quantity: 3", revenueText "₹450"} in the shown order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY resultChanged)
public:
    explicit ItemSalesScreenModel(QObject* parent = nullptr);
    explicit ItemSalesScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    bool byRevenue() const { return m_byRevenue; }
    QString sortText() const;
    QVariantList rows() const;

    // Switches the sort key and reorders the loaded list; nothing before a load.
    Q_INVOKABLE void toggleSort();

protected:
    void query() override;

private:
    void sort();

    bool m_byRevenue = true;
    QList<ProductSales> m_products;
};
