#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The six overview results of one period, loaded together.
struct ReportsOverview
{
    QList<ReportAmount> dailyRevenue;
    QList<ProductSales> topProducts;
    QList<ReportAmount> paymentMethods;
    QList<ReportCount> orderTypes;
    QList<HourCount> hourlyOrders;
    QList<WaiterSales> waiters;
};

// "/reports": the overview of a period (the last seven days at first) from the six report
// queries, loaded when the page opens and again for a picked range.
class AdvancedReportsScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
    Q_PROPERTY(QString totalRevenueText READ totalRevenueText NOTIFY resultChanged)
    Q_PROPERTY(QString billCountText READ billCountText NOTIFY resultChanged)
    Q_PROPERTY(QString orderCountText READ orderCountText NOTIFY resultChanged)
    // Rows of {label, value} maps, as the overview's cards list them.
    Q_PROPERTY(QVariantList dailyRevenue READ dailyRevenue NOTIFY resultChanged)
    Q_PROPERTY(QVariantList topProducts READ topProducts NOTIFY resultChanged)
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethods NOTIFY resultChanged)
    Q_PROPERTY(QVariantList orderTypes READ orderTypes NOTIFY resultChanged)
    Q_PROPERTY(QVariantList hourlyOrders READ hourlyOrders NOTIFY resultChanged)
    Q_PROPERTY(QVariantList waiters READ waiters NOTIFY resultChanged)
public:
    explicit AdvancedReportsScreenModel(QObject* parent = nullptr);
    explicit AdvancedReportsScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QString periodText() const;
    QString totalRevenueText() const;
    QString billCountText() const;
    QString orderCountText() const;
    QVariantList dailyRevenue() const;
    QVariantList topProducts() const;
    QVariantList paymentMethods() const;
    QVariantList orderTypes() const;
    QVariantList hourlyOrders() const;
    QVariantList waiters() const;

protected:
    void attach(const ServiceSet* services) override;
    void query(const AdvancedReportsService& reports, const QDateTime& start, const QDateTime& end) override;

private:
    std::optional<ReportsOverview> m_overview;
};
