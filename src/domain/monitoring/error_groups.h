#pragma once
#include "core/data/db/timestamp.h"
#include "core/services/diagnostics/error_log_entry.h"
#include "domain/monitoring/monitoring_wire.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>

// Entries of one fingerprint, as the console groups them.
struct GroupedError
{
    ErrorLogEntry latestEntry;
    QString latestId;
    int count = 0;
    Timestamp firstSeen;
    Timestamp lastSeen;
    int affectedUsers = 0;
    // The ids of the group's entries, newest first: what resolves a group without a hash.
    QStringList entryIds = {};

    friend bool operator==(const GroupedError&, const GroupedError&) = default;
};

// Errors of one local calendar day.
struct DailyErrorCount
{
    QDateTime day;   // local midnight
    qint64 count = 0;

    friend bool operator==(const DailyErrorCount&, const DailyErrorCount&) = default;
};

// The error monitor's figures over read entries of `error_logs`.
namespace ErrorGroups {

constexpr int newestEntries = 100;
constexpr int historyDays = 30;
constexpr int resolveLimit = 400;
constexpr int deletePage = 450;

// Entries newest first, grouped by their hash (else their message), the groups by last seen,
// newest first. An entry that cannot be read fails the whole grouping.
QList<GroupedError> group(const QList<MonitoringDocument>& newestFirst, const Clock& clock);

// One calendar day of the history, each counted by its own query.
struct DayWindow
{
    QDateTime day;   // local midnight
    Timestamp from;  // inclusive, except the cut-off of the oldest day
    Timestamp until; // exclusive
    bool fromCutOff = false;
};
// The day 30 days back from the cut-off (now less 30 days) to its end, then the 30 days ending
// today, oldest first.
QList<DayWindow> windows(Timestamp now);
Timestamp cutOff(Timestamp now);
// The 30 days with their counts, and the oldest day before them when it holds any.
QList<DailyErrorCount> daily(const QList<DayWindow>& windows, const QList<qint64>& counts);

QJsonArray toWire(const QList<GroupedError>& groups);
QList<GroupedError> groupsFromWire(const QVariantList& wire, const Clock& clock);
QJsonArray toWire(const QList<DailyErrorCount>& days);
QList<DailyErrorCount> daysFromWire(const QVariantList& wire);

}
