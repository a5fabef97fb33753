/*
 * Pure functions that turn monitoring figures into display texts, colour strings, icon names and
 * chart values. They share the palette constants and keep no state between calls. The bands are
 * tested from one end to the other, so the order of the conditions is part of each rule. Several
 * functions repeat the same limits for a colour and its matching word or icon, and those pairs
 * have to be changed together.
 */
#include "features/super_admin/models/monitoring_formats.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace MonitoringFormats {

namespace {

// A fixed locale keeps month names and AM/PM in English whatever the system's language is.
const QLocale english(QLocale::English, QLocale::UnitedStates);

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

}

QString monthDay(const QDateTime& at)
{
    return english.toString(at, QStringLiteral("MMM d"));
}

QString clockTime(const QDateTime& at)
{
    return english.toString(at, QStringLiteral("h:mm AP"));
}

QString fullDate(const QDateTime& at)
{
    return english.toString(at, QStringLiteral("MMM d, yyyy"));
}

QString errorTimeAgo(const QDateTime& at, const QDateTime& now)
{
    // Limits are in seconds: 7199 seconds reads "1h ago", and from exactly 7 days on the date
    // replaces the age. A time later than `now` reads "just now".
    const qint64 seconds = at.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QStringLiteral("%1m ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1h ago").arg(seconds / 3600);
    if (seconds < 7 * 86400)
        return QStringLiteral("%1d ago").arg(seconds / 86400);
    return monthDay(at);
}

QString crashFreeColour(double percent)
{
    // The higher limit is tested first, so the second test only sees values below 99: 98.9 is
    // orange, 94.9 red. crashFreeIcon uses the same limits.
    return percent >= 99 ? green : percent >= 95 ? orange : red;
}

QString crashFreeIcon(double percent)
{
    return percent >= 99 ? QStringLiteral("verified") : percent >= 95 ? QStringLiteral("warning") : QStringLiteral("error");
}

QString successColour(qint64 rate)
{
    return rate >= 99 ? green : rate >= 95 ? orange : red;
}

QString latencyColour(qint64 ms, bool card)
{
    // `card` changes the colour of the good band only; 200 ms itself is already orange.
    return ms < 200 ? (card ? teal : green) : ms < 500 ? orange : red;
}

QString loadColour(qint64 ms, bool card)
{
    return ms < 300 ? (card ? blue : green) : ms < 600 ? orange : red;
}

QString loadLabel(qint64 ms)
{
    // These limits match loadColour, so the word and the colour agree.
    return ms < 300 ? QStringLiteral("Fast") : ms < 600 ? QStringLiteral("OK") : QStringLiteral("Slow!");
}

QString formatNumber(qint64 count)
{
    // The unit is chosen before rounding, which is why 999999 becomes "1000.0K" and not "1.0M".
    // Counts below 1000, negative ones included, are printed whole.
    if (count >= 1000000)
        return oneDecimal(double(count) / 1000000) + QLatin1Char('M');
    if (count >= 1000)
        return oneDecimal(double(count) / 1000) + QLatin1Char('K');
    return QString::number(count);
}

QString formatBytes(qint64 bytes)
{
    // Units are powers of 1024: 1536 bytes gives "1.5 KB". Plain bytes get no decimal.
    if (bytes >= 1073741824)
        return oneDecimal(double(bytes) / 1073741824) + QStringLiteral(" GB");
    if (bytes >= 1048576)
        return oneDecimal(double(bytes) / 1048576) + QStringLiteral(" MB");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    return oneDecimal(double(bytes) / 1024) + QStringLiteral(" KB");
}

QString usersText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" users");
}

QString adminsText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" admin") + (count == 1 ? QString() : QStringLiteral("s"));
}

QString regularUsersText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" user") + (count == 1 ? QString() : QStringLiteral("s"));
}

double errorFreeShare(const QList<qint64>& counts)
{
    // No days means no errors seen, and returning here also avoids dividing by zero. Otherwise,
    // one bad day in four gives 75.
    if (counts.isEmpty())
        return 100;
    const auto clear = std::count(counts.begin(), counts.end(), 0);
    return double(clear) / double(counts.size()) * 100;
}

QString shareColour(double share)
{
    return share >= 99 ? green : share >= 95 ? amber : red;
}

QString dayColour(qint64 count)
{
    return count == 0 ? green : count <= 5 ? amber : red;
}

QString dayTip(const QDateTime& day, qint64 count)
{
    return monthDay(day) + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" error")
         + (count == 1 ? QString() : QStringLiteral("s"));
}

NpsSummary npsSummary(const QList<qint64>& scores)
{
    // An empty list keeps both figures at 0 and never reaches the divisions.
    if (scores.isEmpty())
        return {};
    const double n = double(scores.size());
    const auto promoters = std::count_if(scores.begin(), scores.end(), [](qint64 s) { return s > 8; });
    const auto detractors = std::count_if(scores.begin(), scores.end(), [](qint64 s) { return s < 7; });
    double sum = 0;
    for (qint64 score : scores)
        sum += double(score);
    // Promoters' percentage minus detractors', so the score runs from -100 to 100; scores of 7 and
    // 8 count only in the total. For 10, 9, 7 and 3 that is 50 - 25 = 25, with an average of 29 /
    // 4 = 7.25.
    return {double(promoters) * 100 / n - double(detractors) * 100 / n, sum / n};
}

QString npsCaption(double score)
{
    return score >= 50 ? QStringLiteral("Excellent") : score >= 0 ? QStringLiteral("Good") : QStringLiteral("Needs Work");
}

QString npsColour(double score)
{
    return score >= 50 ? green : score >= 0 ? orange : red;
}

QString scoreColour(qint64 score)
{
    // The limits must stay those of npsSummary and scoreBand: below 7, then 7 and 8, then above 8.
    return score < 7 ? red : score <= 8 ? orange : green;
}

QString scoreBand(qint64 score)
{
    return score < 7 ? QStringLiteral("Detractor") : score <= 8 ? QStringLiteral("Passive") : QStringLiteral("Promoter");
}

QList<int> npsBars(const QList<qint64>& scores)
{
    QList<int> counts(11, 0);
    // Clamping keeps the index inside the eleven counters, so a score of 12 is counted as 10.
    for (qint64 score : scores)
        ++counts[int(std::clamp<qint64>(score, 0, 10))];
    const int scale = *std::max_element(counts.begin(), counts.end());
    QList<int> heights;
    // Bars are relative to the fullest score: counts of 4 and 1 give 100 and 25. A count of 1
    // against 50 would give 2 and is raised to 4, the height that empty scores also get. With no
    // answers, `scale` is 0 and the test before the division keeps every bar at 4.
    for (int count : counts)
        heights.append(scale < 1 ? 4 : std::clamp(count * 100 / scale, 4, 100));
    return heights;
}

QString shortUserId(const QString& id)
{
    // The limit applies to the kept part: an id of 21 characters becomes 20 plus the dots.
    return id.size() > 20 ? id.left(20) + QStringLiteral("...") : id;
}

QString answerDate(const QDateTime& at)
{
    return at.isValid() ? QStringLiteral("%1/%2/%3").arg(at.date().day()).arg(at.date().month()).arg(at.date().year())
                        : QStringLiteral("Unknown date");
}

QVariantMap platform(const QString& key)
{
    struct Row
    {
        const char* key;
        const char* label;
        const char* icon;
        const char* colour;
    };
    static const Row rows[] = {{"android", "Android", "android", "#43A047"},
                               {"ios", "iOS", "phone_iphone", "#424242"},
                               {"web", "Web", "web", "#1E88E5"},
                               {"windows", "Windows", "desktop_windows", "#29B6F6"},
                               {"macos", "macOS", "laptop_mac", "#757575"},
                               {"linux", "Linux", "computer", "#FB8C00"},
                               {"unknown", "Unknown", "device_unknown", "#9E9E9E"}};
    const Row* found = std::find_if(std::begin(rows), std::end(rows), [&](const Row& row) { return key == QLatin1String(row.key); });
    // The fallback is taken by index, so "unknown" must stay at position 6 when rows are added.
    // Keys match case-sensitively.
    const Row& row = found != std::end(rows) ? *found : rows[6];
    return {{QStringLiteral("label"), QString::fromLatin1(row.label)},
            {QStringLiteral("icon"), QString::fromLatin1(row.icon)},
            {QStringLiteral("colour"), QString::fromLatin1(row.colour)}};
}

QString shareText(double share)
{
    // The text is not limited, unlike shareFill: a share of 1.5 reads "150%" while its bar stops
    // at 1.0.
    return QString::number(qint64(share * 100)) + QLatin1Char('%');
}

double shareFill(double share)
{
    return std::clamp(share, 0.0, 1.0);
}

}
