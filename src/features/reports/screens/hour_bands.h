#pragma once
#include <QList>
#include <QVariantMap>
#include <algorithm>
#include <iterator>
#include <QString>
#include <QVariantList>

// How busy an hour is against the busiest one, as the hour bars colour it.
struct HourBand
{
    const char* colour;
    double above;   // the ratio a band starts above
};

// Red above 75 %, orange above 50 %, amber above 25 %, green otherwise.
inline constexpr HourBand hourBands[] = {
    {"#EF4444", 0.75}, {"#F97316", 0.5}, {"#F59E0B", 0.25}, {"#22C55E", -1.0}};

inline int hourBandOf(double ratio)
{
    int band = 0;
    while (ratio <= hourBands[band].above)
        ++band;
    return band;
}

// The hours' counts as a stacked chart takes them: one set per band, {colour, values}, each
// hour's count in its band's set and 0 in the others, so every bar keeps its colour.
inline QVariantList hourBandSets(const QList<qint64>& counts)
{
    qint64 busiest = 0;
    for (qint64 count : counts)
        busiest = std::max(busiest, count);
    QVariantList sets;
    QList<QVariantList> values(std::size(hourBands));
    for (qint64 count : counts) {
        const int band = hourBandOf(busiest < 1 ? 0.0 : double(count) / double(busiest));
        for (int i = 0; i < int(values.size()); ++i)
            values[i].append(i == band ? count : 0);
    }
    for (int i = 0; i < int(values.size()); ++i)
        sets.append(QVariantMap{{"colour", QString::fromLatin1(hourBands[i].colour)}, {"values", values.at(i)}});
    return sets;
}
