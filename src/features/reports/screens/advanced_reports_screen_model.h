#pragma once
#include "features/permissions/widgets/rights_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;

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
// queries, loaded when the page opens and again for a picked range; a failed load is the
// page's error, with the earlier results kept. It follows the rights on "/reports".
class AdvancedReportsScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime periodStart READ periodStart NOTIFY periodChanged)
    Q_PROPERTY(QDateTime periodEnd READ periodEnd NOTIFY periodChanged)
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY resultsChanged)
    Q_PROPERTY(QString totalRevenueText READ totalRevenueText NOTIFY resultsChanged)
    Q_PROPERTY(QString billCountText READ billCountText NOTIFY resultsChanged)
    Q_PROPERTY(QString orderCountText READ orderCountText NOTIFY resultsChanged)
    // Rows of {label, value} maps, as the overview's cards list them.
    Q_PROPERTY(QVariantList dailyRevenue READ dailyRevenue NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList topProducts READ topProducts NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethods NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList orderTypes READ orderTypes NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList hourlyOrders READ hourlyOrders NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList waiters READ waiters NOTIFY resultsChanged)
public:
    explicit AdvancedReportsScreenModel(QObject* parent = nullptr);
    explicit AdvancedReportsScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QDateTime periodStart() const { return m_start; }
    QDateTime periodEnd() const { return m_end; }
    QString periodText() const;
    bool loading() const { return m_loading; }
    bool loaded() const { return m_overview.has_value(); }
    QString totalRevenueText() const;
    QString billCountText() const;
    QString orderCountText() const;
    QVariantList dailyRevenue() const;
    QVariantList topProducts() const;
    QVariantList paymentMethods() const;
    QVariantList orderTypes() const;
    QVariantList hourlyOrders() const;
    QVariantList waiters() const;

    Q_INVOKABLE void load();
    // A picked range: from its first day's midnight to the midnight after its last day.
    Q_INVOKABLE void setRange(const QDateTime& first, const QDateTime& last);

signals:
    void periodChanged();
    void loadingChanged();
    void resultsChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    void setLoading(bool loading);

    const AdvancedReportsService* m_reports = nullptr;
    QDateTime m_start;
    QDateTime m_end;
    bool m_loading = false;
    std::optional<ReportsOverview> m_overview;
};
