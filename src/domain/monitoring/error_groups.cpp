#include "domain/monitoring/error_groups.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace ErrorGroups {

namespace {

constexpr qint64 dayMicros = 24LL * 3600 * 1000000;

struct Read
{
    QString id;
    ErrorLogEntry entry;
};

Read readEntry(const MonitoringDocument& document, const Clock& clock)
{
    ReadResult<ErrorLogEntry> entry = ErrorLogEntry::fromFirestore(document.data, clock);
    if (!entry)
        throw std::invalid_argument(("Unreadable error log " + document.id + ": " + entry.error()).toStdString());
    return {document.id, entry.take()};
}

double millis(const Timestamp& at)
{
    return double(at.millisecondsSinceEpoch());
}

}

QList<GroupedError> group(const QList<MonitoringDocument>& newestFirst, const Clock& clock)
{
    QList<QString> order;
    QHash<QString, QList<Read>> groups;
    for (const MonitoringDocument& document : newestFirst) {
        Read read = readEntry(document, clock);
        const QString key = read.entry.errorHash.value_or(read.entry.message);
        if (!groups.contains(key))
            order.append(key);
        groups[key].append(std::move(read));
    }
    QList<GroupedError> grouped;
    for (const QString& key : order) {
        QList<Read> members = groups.value(key);
        std::stable_sort(members.begin(), members.end(),
                         [](const Read& a, const Read& b) { return a.entry.timestamp > b.entry.timestamp; });
        QSet<QString> users;
        QStringList ids;
        for (const Read& member : members) {
            if (member.entry.userId)
                users.insert(*member.entry.userId);
            ids.append(member.id);
        }
        grouped.append(GroupedError{members.first().entry, members.first().id, int(members.size()),
                                    members.last().entry.timestamp, members.first().entry.timestamp,
                                    int(users.size()), ids});
    }
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const GroupedError& a, const GroupedError& b) { return a.lastSeen > b.lastSeen; });
    return grouped;
}

Timestamp cutOff(Timestamp now)
{
    return Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() - historyDays * dayMicros);
}

QList<DayWindow> windows(Timestamp now)
{
    const Timestamp cut = cutOff(now);
    const QDate today = now.toDateTime().date();
    const QDate oldest = cut.toDateTime().date();
    QList<DayWindow> days;
    for (QDate day = oldest; day <= today; day = day.addDays(1)) {
        const bool first = day == oldest && day < today.addDays(-(historyDays - 1));
        days.append({day.startOfDay(), first ? cut : Timestamp::fromDateTime(day.startOfDay()),
                     Timestamp::fromDateTime(day.addDays(1).startOfDay()), first});
    }
    return days;
}

QList<DailyErrorCount> daily(const QList<DayWindow>& windows, const QList<qint64>& counts)
{
    QList<DailyErrorCount> days;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const qint64 count = counts.value(i);
        if (windows[i].fromCutOff && count == 0)
            continue;
        days.append({windows[i].day, count});
    }
    return days;
}

QJsonArray toWire(const QList<GroupedError>& groups)
{
    QJsonArray wire;
    for (const GroupedError& group : groups) {
        wire.append(QJsonObject{{"latestEntry", MonitoringWire::toJson(group.latestEntry.toFirestore())},
                                {"latestId", group.latestId},
                                {"count", group.count},
                                {"firstSeen", millis(group.firstSeen)},
                                {"lastSeen", millis(group.lastSeen)},
                                {"affectedUsers", group.affectedUsers},
                                {"entryIds", QJsonArray::fromStringList(group.entryIds)}});
    }
    return wire;
}

QList<GroupedError> groupsFromWire(const QVariantList& wire, const Clock& clock)
{
    QList<GroupedError> groups;
    for (const QVariant& item : wire) {
        const QVariantMap map = item.toMap();
        const QVariantMap entryMap = MonitoringWire::fromJson(map.value("latestEntry").toMap(), {"timestamp"});
        ReadResult<ErrorLogEntry> entry = ErrorLogEntry::fromFirestore(entryMap, clock);
        if (!entry)
            throw std::invalid_argument(("Unreadable error group: " + entry.error()).toStdString());
        groups.append(GroupedError{entry.take(), map.value("latestId").toString(), map.value("count").toInt(),
                                   MonitoringWire::timestampOf(map.value("firstSeen")),
                                   MonitoringWire::timestampOf(map.value("lastSeen")),
                                   map.value("affectedUsers").toInt(), map.value("entryIds").toStringList()});
    }
    return groups;
}

QJsonArray toWire(const QList<DailyErrorCount>& days)
{
    QJsonArray wire;
    for (const DailyErrorCount& day : days)
        wire.append(QJsonObject{{"day", day.day.date().toString(Qt::ISODate)}, {"count", double(day.count)}});
    return wire;
}

QList<DailyErrorCount> daysFromWire(const QVariantList& wire)
{
    QList<DailyErrorCount> days;
    for (const QVariant& item : wire) {
        const QVariantMap map = item.toMap();
        const QDate day = QDate::fromString(map.value("day").toString(), Qt::ISODate);
        if (!day.isValid())
            throw std::invalid_argument("Unreadable day of the error history");
        days.append({day.startOfDay(), map.value("count").toLongLong()});
    }
    return days;
}

}
