#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// "/reports/comparative": this week against last week, each from Monday 00:00 for seven days:
// revenue, orders, and each weekday's revenue. The weeks are worked out afresh at each load.
class ComparativeScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    // {title, lastText, thisText, changeText "+0.0%", up}; the revenue's texts carry "₹".
    Q_PROPERTY(QVariantMap revenue READ revenue NOTIFY resultChanged)
    Q_PROPERTY(QVariantMap orders READ orders NOTIFY resultChanged)
    // Seven maps {weekday "Mon", lastText, thisText, up}, Monday first.
    Q_PROPERTY(QVariantList dayRows READ dayRows NOTIFY resultChanged)
public:
    explicit ComparativeScreenModel(QObject* parent = nullptr);
    explicit ComparativeScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QVariantMap revenue() const;
    QVariantMap orders() const;
    QVariantList dayRows() const;

    // (this − last) / last × 100 with one decimal, "+" when this week is not below last week;
    // 0 when last week had nothing.
    static QString changeText(double last, double current);

protected:
    void query() override;

private:
    struct Weeks
    {
        QDateTime lastStart;
        QDateTime thisStart;
        QList<ReportAmount> lastDays;
        QList<ReportAmount> thisDays;
        QList<ReportCount> lastTypes;
        QList<ReportCount> thisTypes;
    };
    static QCoro::Task<Weeks> weeksFrom(const AdvancedReportsService& reports, QDateTime thisStart);

    std::optional<Weeks> m_weeks;
};
