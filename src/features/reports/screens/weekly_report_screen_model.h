#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/reports/weekly": the current week's revenue, from Monday 00:00 for seven days, by day and
// by payment method; the week is worked out afresh at each load.
class WeeklyReportScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString weekTotalText READ weekTotalText NOTIFY resultChanged)
    // Maps {day "2026-12-14", amountText "₹450"}, oldest first.
    Q_PROPERTY(QVariantList days READ days NOTIFY resultChanged)
    // Maps {label "Cash", icon, amountText}; empty for a week without bills.
    Q_PROPERTY(QVariantList methods READ methods NOTIFY resultChanged)
public:
    explicit WeeklyReportScreenModel(QObject* parent = nullptr);
    explicit WeeklyReportScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QString weekTotalText() const;
    QVariantList days() const;
    QVariantList methods() const;
    // The start of the week the last load covered.
    QDateTime weekStart() const { return m_weekStart; }

protected:
    void query() override;

private:
    struct Week
    {
        QList<ReportAmount> days;
        QList<ReportAmount> methods;
    };
    static QCoro::Task<Week> weekOf(const AdvancedReportsService& reports, QDateTime start, QDateTime end);

    QDateTime m_weekStart;
    Week m_week;
};
