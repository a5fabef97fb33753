#include "features/reports/screens/peak_hours_screen_model.h"

#include <algorithm>

PeakHoursScreenModel::PeakHoursScreenModel(QObject* parent) : ReportPageModel(7, parent)
{
}

PeakHoursScreenModel::PeakHoursScreenModel(const ServiceSet& services, QObject* parent) : PeakHoursScreenModel(parent)
{
    attachTo(&services);
}

void PeakHoursScreenModel::query()
{
    run(
        reports().hourlyOrderCounts(periodStart(), periodEnd()),
        [this](QList<HourCount> hours) {
            m_hours = std::move(hours);
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QVariantList PeakHoursScreenModel::hourRows() const
{
    qint64 counts[24] = {};
    for (const HourCount& hour : m_hours)
        if (hour.hour >= 0 && hour.hour < 24)
            counts[hour.hour] += hour.count;
    const qint64 busiest = *std::max_element(std::begin(counts), std::end(counts));
    QVariantList rows;
    for (int hour = 0; hour < 24; ++hour) {
        const double ratio = busiest < 1 ? 0.0 : double(counts[hour]) / double(busiest);
        const char* colour = ratio > 0.75 ? "#EF4444" : ratio > 0.5 ? "#F97316" : ratio > 0.25 ? "#F59E0B" : "#22C55E";
        rows.append(QVariantMap{{"hour", QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))},
                                {"count", counts[hour]},
                                {"ratio", ratio},
                                {"colour", QString::fromLatin1(colour)},
                                {"bold", ratio > 0.7}});
    }
    return rows;
}
