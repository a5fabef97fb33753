#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QDate>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/reports/pnl": a month's revenue in all and day by day, the month picked with the arrows
// (the current one at first). It holds revenue only: no expense, cost or profit lines.
class PnlReportScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString monthText READ monthText NOTIFY monthChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY resultChanged)
    // Maps {label "2026-12-01", amountText "₹450"}, oldest first.
    Q_PROPERTY(QVariantList days READ days NOTIFY resultChanged)
public:
    explicit PnlReportScreenModel(QObject* parent = nullptr);
    explicit PnlReportScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    // The first day of the selected month.
    QDate month() const { return m_month; }
    QString monthText() const;
    QString totalText() const;
    QVariantList days() const;

    // One month back or on, across year ends and without limits; either shows the page's button
    // again until the new month is generated.
    Q_INVOKABLE void previousMonth() { moveMonth(-1); }
    Q_INVOKABLE void nextMonth() { moveMonth(1); }

signals:
    void monthChanged();

protected:
    void attach(const ServiceSet* services) override;
    void query() override;

private:
    void moveMonth(int months);

    QDate m_month;
    QList<ReportAmount> m_days;
};
