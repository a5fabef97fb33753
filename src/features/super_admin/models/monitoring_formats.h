#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The console's monitoring pages as figures become texts and colours: the bands of the
// performance page, the usage page's counts and bytes, the error strip, the error monitor's
// time ago and the survey's score. Dates are fixed English patterns.
namespace MonitoringFormats {

inline const QString green = QStringLiteral("#2E7D32");
inline const QString orange = QStringLiteral("#EF6C00");
inline const QString red = QStringLiteral("#C62828");
inline const QString amber = QStringLiteral("#FFA000");
inline const QString grey = QStringLiteral("#9E9E9E");
inline const QString blue = QStringLiteral("#1565C0");
inline const QString teal = QStringLiteral("#00897B");
inline const QString purple = QStringLiteral("#6A1B9A");

// "MMMd", "jm" and "yMMMd": "Dec 5", "3:05 PM", "Dec 5, 2026".
QString monthDay(const QDateTime& at);
QString clockTime(const QDateTime& at);
QString fullDate(const QDateTime& at);

// The error monitor's rule: "just now", "5m ago", "3h ago", "2d ago", else the month and day.
QString errorTimeAgo(const QDateTime& at, const QDateTime& now);

// Crash-free users: 99 and above green, from 95 orange, below red.
QString crashFreeColour(double percent);
QString crashFreeIcon(double percent);
// Success rate: 99 and above green, from 95 orange, below red.
QString successColour(qint64 rate);
// Latency: below 200 ms good (teal on the card, green in a row), below 500 orange, else red.
QString latencyColour(qint64 ms, bool card);
// Screen load: below 300 ms good (blue on the card, green in a row), below 600 orange, else red.
QString loadColour(qint64 ms, bool card);
QString loadLabel(qint64 ms);   // "Fast", "OK", "Slow!"

QString formatNumber(qint64 count);   // 999, 1.0K, 1000.0K, 1.0M
QString formatBytes(qint64 bytes);    // 1023 B, 1.0 KB, 1.0 MB, 1.0 GB
// " users" always; " admin"/" user" with "s" unless one.
QString usersText(qint64 count);
QString adminsText(qint64 count);
QString regularUsersText(qint64 count);

// The strip: the share of days without an error, its badge colour, a bar's colour and tooltip.
double errorFreeShare(const QList<qint64>& counts);
QString shareColour(double share);
QString dayColour(qint64 count);
QString dayTip(const QDateTime& day, qint64 count);

// The survey's bands and figures.
struct NpsSummary
{
    double score = 0;
    double average = 0;
};
NpsSummary npsSummary(const QList<qint64>& scores);
QString npsCaption(double score);
QString npsColour(double score);
QString scoreColour(qint64 score);
QString scoreBand(qint64 score);   // "Detractor", "Passive", "Promoter"
// Eleven bar heights between 4 and 100 pixels, scores clamped to 0 to 10.
QList<int> npsBars(const QList<qint64>& scores);
QString shortUserId(const QString& id);
QString answerDate(const QDateTime& at);   // 5/1/2025, or "Unknown date"

// The analytics page's platform table: "label", "icon", "colour" of a key; others are Unknown.
QVariantMap platform(const QString& key);
// A share as the feature card shows it: truncated percent text, and the bar's fill.
QString shareText(double share);
double shareFill(double share);

}
