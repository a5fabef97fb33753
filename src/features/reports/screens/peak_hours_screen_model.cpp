/*
 * Counts a period's orders by hour of the day and offers them in two shapes: one row per hour, and
 * one value set per colour band for a stacked chart. Both are worked out from m_hours on each call
 * and take their colours from the same bands, so they agree.
 */
#include "features/reports/screens/peak_hours_screen_model.h"

#include "features/reports/screens/hour_bands.h"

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
    // Hours outside 0 to 23 would write past the array and are skipped; repeated entries for an
    // hour are added up.
    for (const HourCount& hour : m_hours)
        if (hour.hour >= 0 && hour.hour < 24)
            counts[hour.hour] += hour.count;
    const qint64 busiest = *std::max_element(std::begin(counts), std::end(counts));
    QVariantList rows;
    for (int hour = 0; hour < 24; ++hour) {
        // With no orders the ratio is 0 instead of a division by zero. With a busiest hour of 10,
        // a count of 8 gives 0.8, red and bold, while 7 gives 0.7, orange and not bold.
        const double ratio = busiest < 1 ? 0.0 : double(counts[hour]) / double(busiest);
        const char* colour = hourBands[hourBandOf(ratio)].colour;
        rows.append(QVariantMap{{"hour", QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'))},
                                {"count", counts[hour]},
                                {"ratio", ratio},
                                {"colour", QString::fromLatin1(colour)},
                                {"bold", ratio > 0.7}});
    }
    return rows;
}

QVariantList PeakHoursScreenModel::bandSets() const
{
    // Hours without an entry keep their 0, so each set has 24 values, in step with hourLabels().
    QList<qint64> counts(24, 0);
    for (const HourCount& hour : m_hours)
        if (hour.hour >= 0 && hour.hour < 24)
            counts[hour.hour] += hour.count;
    return hourBandSets(counts);
}

QStringList PeakHoursScreenModel::hourLabels()
{
    QStringList labels;
    for (int hour = 0; hour < 24; ++hour)
        labels.append(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    return labels;
}
