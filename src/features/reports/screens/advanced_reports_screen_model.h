#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"
#include "features/reports/services/report_pdf.h"

#include <QStringList>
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

// "/reports": the hub of the reports. Its overview is a period (the last seven days at first)
// from the six report queries, loaded when the page opens and again for a picked range; its
// other tabs are the report pages, the GST export among them for those who may view it.
class AdvancedReportsScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
    Q_PROPERTY(QString totalRevenueText READ totalRevenueText NOTIFY resultChanged)
    Q_PROPERTY(QString orderCountText READ orderCountText NOTIFY resultChanged)
    Q_PROPERTY(QString topSellerText READ topSellerText NOTIFY resultChanged)
    // {label, value "₹450"} per day and per payment method (its label in capitals).
    Q_PROPERTY(QVariantList dailyRevenue READ dailyRevenue NOTIFY resultChanged)
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethods NOTIFY resultChanged)
    // {rank, name, line "Qty: 3", value "₹450"}.
    Q_PROPERTY(QVariantList topProducts READ topProducts NOTIFY resultChanged)
    // "Dine-in: 12" per order type.
    Q_PROPERTY(QStringList orderTypes READ orderTypes NOTIFY resultChanged)
    // {label "12AM", count, ratio 0–1} per hour with orders, in hour order.
    Q_PROPERTY(QVariantList hourlyOrders READ hourlyOrders NOTIFY resultChanged)
    // The labels of the hours with orders, "12AM" first.
    Q_PROPERTY(QStringList hourlyLabels READ hourlyLabels NOTIFY resultChanged)
    // The hours with orders as the chart stacks them, one {colour, values} per colour band.
    Q_PROPERTY(QVariantList hourlyBandSets READ hourlyBandSets NOTIFY resultChanged)
    // {name, line "3 bills", value "₹450"}.
    Q_PROPERTY(QVariantList waiters READ waiters NOTIFY resultChanged)
    // The tabs {key, label, icon, page}: the overview, the report pages, and the GST export for
    // those who may view "/gst-export"; `page` is the component's file beside the hub's, or its
    // address, and empty for the overview.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
public:
    // How the tabs show at a width: icon tiles in a strip, chips in a strip, or the desktop's
    // toolbar of wrapping chips with the actions beside them (from 1024 wide).
    enum class TabForm { tiles, chips, toolbar };
    Q_ENUM(TabForm)

    explicit AdvancedReportsScreenModel(QObject* parent = nullptr);
    explicit AdvancedReportsScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QString periodText() const;
    QString totalRevenueText() const;
    QString orderCountText() const;
    QString topSellerText() const;
    QVariantList dailyRevenue() const;
    QVariantList topProducts() const;
    QVariantList paymentMethods() const;
    QStringList orderTypes() const;
    QVariantList hourlyOrders() const;
    QVariantList hourlyBandSets() const;
    QStringList hourlyLabels() const;
    QVariantList waiters() const;
    QVariantList tabs() const;

    Q_INVOKABLE static TabForm tabFormAt(qreal width);
    // The tab's PDF into "Quelmo Direvoridav_Exports" of the documents folder, then to the share
    // sheet; the overview's before a load is refused.
    Q_INVOKABLE void exportPdf(int tab);
    // The PDF's blocks for the tab: the overview's tables, or the hint for the other reports.
    QList<ReportPdfBlock> pdfBlocks(const QString& key, const QString& label) const;
    // "Date Range: 9/12/2026 - 16/12/2026".
    QString pdfPeriodLine() const;
    static inline const QString exportFolder = QStringLiteral("Quelmo Direvoridav_Exports");
    // The hour on a twelve-hour clock: 0 is "12AM", 13 is "1PM".
    static QString hourLabel(int hour);

signals:
    void tabsChanged();

protected:
    void attach(const ServiceSet* services) override;
    void query() override;

private:
    std::optional<ReportsOverview> m_overview;
    ProviderHandle<RoutePermissionProvider> m_gstRights;
    QString m_gstPage;
};
