#pragma once
#include "features/reports/screens/report_page_model.h"
#include "features/reports/services/advanced_reports_service.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/reports/peak-hours": the orders of a period (the last seven days at first) hour by hour,
// each of the 24 hours against the busiest one.
class PeakHoursScreenModel : public ReportPageModel
{
    Q_OBJECT
    QML_ELEMENT
    // 24 maps {hour "07:00", count, ratio 0–1, colour, bold}, hours without orders included.
    Q_PROPERTY(QVariantList hourRows READ hourRows NOTIFY resultChanged)
    // "00" to "23", the chart's hours.
    Q_PROPERTY(QStringList hourLabels READ hourLabels CONSTANT)
    // The 24 hours as the chart stacks them, one {colour, values} per colour band.
    Q_PROPERTY(QVariantList bandSets READ bandSets NOTIFY resultChanged)
public:
    explicit PeakHoursScreenModel(QObject* parent = nullptr);
    explicit PeakHoursScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    QVariantList hourRows() const;
    QVariantList bandSets() const;
    static QStringList hourLabels();

protected:
    void query() override;

private:
    QList<HourCount> m_hours;
};
