/*
 * Reduces stored monitoring documents to the figures of a diagnostics view: health, crash-free
 * share, screen loads, network calls and usage per user. The functions keep no state between
 * calls, and a field of the wrong type mostly throws std::invalid_argument instead of being
 * converted. For usage, usage() reads the records, usageSummary() totals them and lists each user
 * through usageToMap(), and usageSummaryFromWire() turns such a list back into UserUsage values.
 * These share the table in counters(), whose order matters.
 */
#include "domain/monitoring/diagnostic_figures.h"

#include <QSet>
#include <cmath>
#include <stdexcept>

namespace DiagnosticFigures {

namespace {

// A missing or null field gives the fallback, but a value of any type other than qint64 throws,
// even an int or a double that holds a whole number.
qint64 integerOr(const QVariantMap& data, const QString& key, qint64 missing)
{
    const QVariant value = data.value(key);
    if (!value.isValid() || value.isNull())
        return missing;
    if (value.metaType() != QMetaType::fromType<qint64>())
        throw std::invalid_argument((key + QStringLiteral(" is not an integer")).toStdString());
    return value.toLongLong();
}

QString textOr(const QVariantMap& data, const QString& key, const QString& missing)
{
    const QVariant value = data.value(key);
    if (!value.isValid() || value.isNull())
        return missing;
    if (value.metaType() != QMetaType::fromType<QString>())
        throw std::invalid_argument((key + QStringLiteral(" is not a text")).toStdString());
    return value.toString();
}

// Documents without a text userId are left out, so they do not add up to one nameless user.
QSet<QString> distinctUsers(const QList<MonitoringDocument>& documents)
{
    QSet<QString> users;
    for (const MonitoringDocument& document : documents) {
        const QVariant user = document.data.value(QStringLiteral("userId"));
        if (user.metaType() == QMetaType::fromType<QString>())
            users.insert(user.toString());
    }
    return users;
}

// Rounds to the nearest whole percent: 2 of 3 gives 67. Callers must make sure that `whole` is not
// 0.
qint64 percent(qint64 part, qint64 whole)
{
    return qint64(std::round(double(part) / double(whole) * 100));
}

// Pairs each key with its member, so reading, writing and summing go through one list.
// usageSummary() picks its totals by position here, so a counter put in the middle or moved would
// shift them; a new one belongs at the end.
const QList<std::pair<const char*, qint64 UserUsage::*>>& counters()
{
    static const QList<std::pair<const char*, qint64 UserUsage::*>> fields{
        {"firestoreReads", &UserUsage::firestoreReads},         {"firestoreWrites", &UserUsage::firestoreWrites},
        {"firestoreDeletes", &UserUsage::firestoreDeletes},     {"storageBytes", &UserUsage::storageBytes},
        {"functionCalls", &UserUsage::functionCalls},           {"networkEgressBytes", &UserUsage::networkEgressBytes},
        {"storageUploadBytes", &UserUsage::storageUploadBytes}, {"storageDownloadBytes", &UserUsage::storageDownloadBytes}};
    return fields;
}

}

QVariantMap health(const QList<MonitoringDocument>& starts, qint64 errorCount)
{
    const qint64 sessions = starts.size();
    qint64 totalStartup = 0;
    QVariantMap platforms;
    for (const MonitoringDocument& start : starts) {
        const QVariant startup = start.data.value(QStringLiteral("startupTimeMs"));
        // A start without this time adds nothing to the sum but still counts as a session in the
        // average: one of 300 and one without give 150.
        if (startup.isValid() && !startup.isNull()) {
            if (startup.metaType() != QMetaType::fromType<qint64>())
                throw std::invalid_argument("startupTimeMs is not an integer");
            totalStartup += startup.toLongLong();
        }
        const QVariant platform = start.data.value(QStringLiteral("platform"));
        const QString name =
            platform.metaType() == QMetaType::fromType<QString>() ? platform.toString() : QStringLiteral("unknown");
        // A platform not met before reads as 0, so its first start stores 1.
        platforms.insert(name, platforms.value(name).toLongLong() + 1);
    }
    const double errorRate = sessions > 0 ? double(errorCount) / double(sessions) * 100 : 0.0;
    // Either test is enough: 6 errors are unhealthy however many sessions there were, and 1 error
    // in 10 sessions reaches the 10 percent. 5 errors in 60 sessions, about 8.3 percent, stay
    // healthy. Without sessions the rate is 0 and only the count decides.
    const bool unhealthy = errorCount > 5 || errorRate >= 10;
    return {{QStringLiteral("status"), unhealthy ? QStringLiteral("unhealthy") : QStringLiteral("healthy")},
            {QStringLiteral("uptimeHours"), QVariant::fromValue<qint64>(sessions > 0 ? 24 : 0)},
            {QStringLiteral("recentErrorCount"), errorCount},
            {QStringLiteral("sessionsLast24h"), sessions},
            {QStringLiteral("errorsLast24h"), errorCount},
            {QStringLiteral("avgStartupTimeMs"), sessions > 0 ? double(totalStartup) / double(sessions) : 0.0},
            {QStringLiteral("platformDistribution"), platforms},
            {QStringLiteral("errorRate"), errorRate}};
}

QVariantMap crashFree(const QList<MonitoringDocument>& starts, const QList<MonitoringDocument>& crashes)
{
    // Users are counted, not events: several crashes of one user count once. With 8 users and 2 of
    // them crashing the share is 75; with no users at all it is 100.
    const qint64 totalUsers = distinctUsers(starts).size();
    const qint64 usersWithCrashes = distinctUsers(crashes).size();
    const qint64 crashFreeUsers = totalUsers > 0 ? totalUsers - usersWithCrashes : 0;
    const double share = totalUsers > 0 ? double(crashFreeUsers) / double(totalUsers) * 100 : 100.0;
    return {{QStringLiteral("crashFreePercent"), share},
            {QStringLiteral("totalUsers"), totalUsers},
            {QStringLiteral("usersWithCrashes"), usersWithCrashes},
            {QStringLiteral("crashFreeUsers"), crashFreeUsers}};
}

QVariantMap screens(const QList<MonitoringDocument>& measurements)
{
    QMap<QString, std::pair<qint64, qint64>> byScreen;   // sum, count
    qint64 total = 0;
    for (const MonitoringDocument& document : measurements) {
        const qint64 load = integerOr(document.data, QStringLiteral("loadTimeMs"), 0);
        // The first use of a screen name creates its entry with sum and count at 0.
        auto& figures = byScreen[textOr(document.data, QStringLiteral("screenName"), QStringLiteral("unknown"))];
        figures.first += load;
        ++figures.second;
        total += load;
    }
    QVariantMap averages;
    // An entry exists only once a measurement was added, so the count is never 0 here. Integer
    // division drops the fraction: 100 and 101 average to 100.
    for (auto it = byScreen.cbegin(); it != byScreen.cend(); ++it)
        averages.insert(it.key(), it->first / it->second);
    // The overall average weighs each measurement alike, not each screen: loads of 100 and 200 on
    // one screen and 600 on another give 300.
    const qint64 count = measurements.size();
    return {{QStringLiteral("screens"), averages},
            {QStringLiteral("avgLoadTime"), count > 0 ? total / count : qint64(0)},
            {QStringLiteral("totalMeasurements"), count}};
}

QVariantMap network(const QList<MonitoringDocument>& calls)
{
    struct Figures
    {
        qint64 latency = 0;
        qint64 successes = 0;
        qint64 count = 0;
    };
    // The hash has no order of its own, so this list records each type when it is first met.
    QStringList order;
    QHash<QString, Figures> types;
    Figures all;
    for (const MonitoringDocument& document : calls) {
        const QString type = textOr(document.data, QStringLiteral("type"), QStringLiteral("unknown"));
        const qint64 latency = integerOr(document.data, QStringLiteral("latencyMs"), 0);
        const QVariant success = document.data.value(QStringLiteral("success"));
        if (success.isValid() && !success.isNull() && success.metaType() != QMetaType::fromType<bool>())
            throw std::invalid_argument("success is not a boolean");
        // A call that does not say whether it succeeded counts as a success.
        const bool succeeded = !success.isValid() || success.isNull() || success.toBool();
        // Must come before types[type] below, which inserts the type and would make it look
        // already known.
        if (!types.contains(type))
            order.append(type);
        // Adds the call to its type and to the overall figures in one pass, so the two cannot
        // drift apart.
        for (Figures* figures : {&types[type], &all}) {
            figures->latency += latency;
            figures->successes += succeeded ? 1 : 0;
            ++figures->count;
        }
    }
    // A list keeps the order in which the types were met; a map would sort them.
    QVariantList operations;
    for (const QString& type : order) {
        const Figures& figures = types[type];
        operations.append(QVariantMap{{QStringLiteral("type"), type},
                                      {QStringLiteral("avgLatency"), figures.latency / figures.count},
                                      {QStringLiteral("successRate"), percent(figures.successes, figures.count)},
                                      {QStringLiteral("count"), figures.count}});
    }
    // Without calls the success rate is 100 and the latency 0, which also avoids dividing by zero.
    return {{QStringLiteral("operations"), operations},
            {QStringLiteral("avgLatency"), all.count > 0 ? all.latency / all.count : qint64(0)},
            {QStringLiteral("successRate"), all.count > 0 ? percent(all.successes, all.count) : qint64(100)},
            {QStringLiteral("totalRequests"), all.count}};
}

QList<UserUsage> usage(const QList<MonitoringDocument>& records)
{
    QList<UserUsage> users;
    for (const MonitoringDocument& document : records) {
        // Ordering by the field leaves out the documents without it.
        if (!document.data.contains(QStringLiteral("estimatedCost")))
            continue;
        // One unreadable record stops the whole list, so no total is built from part of the users.
        ReadResult<UserUsage> read = UserUsage::fromFirestore(document.id, document.data);
        if (!read)
            throw std::invalid_argument(read.error().toStdString());
        users.append(read.take());
    }
    return users;
}

// The email key is left out when there is none, instead of being stored empty.
QVariantMap usageToMap(const UserUsage& usage)
{
    QVariantMap map{{QStringLiteral("userId"), usage.userId}, {QStringLiteral("isAdmin"), usage.isAdmin}};
    if (usage.email)
        map.insert(QStringLiteral("email"), *usage.email);
    for (const auto& [key, field] : counters())
        map.insert(QString::fromLatin1(key), usage.*field);
    return map;
}

QVariantMap usageSummary(const QList<UserUsage>& users)
{
    double totalCost = 0;
    double adminCost = 0;
    qint64 admins = 0;
    // One slot for each entry of counters(), at the same index.
    QList<qint64> sums(counters().size(), 0);
    QVariantList list;
    for (const UserUsage& user : users) {
        const double cost = user.estimatedCost();
        totalCost += cost;
        if (user.isAdmin) {
            adminCost += cost;
            ++admins;
        }
        for (qsizetype i = 0; i < counters().size(); ++i)
            sums[i] += user.*(counters()[i].second);
        list.append(usageToMap(user));
    }
    const qint64 count = users.size();
    // The indexes into sums follow counters(), from firestoreReads at 0 to storageDownloadBytes at
    // 7. The cost of regular users is what remains: 12 in total with 5 for admins leaves 7.
    return {{QStringLiteral("totalCost"), totalCost},
            {QStringLiteral("adminCost"), adminCost},
            {QStringLiteral("userCost"), totalCost - adminCost},
            {QStringLiteral("totalUsers"), count},
            {QStringLiteral("adminUsers"), admins},
            {QStringLiteral("regularUsers"), count - admins},
            {QStringLiteral("totalReads"), sums[0]},
            {QStringLiteral("totalWrites"), sums[1]},
            {QStringLiteral("totalDeletes"), sums[2]},
            {QStringLiteral("totalStorage"), sums[3]},
            {QStringLiteral("totalFunctionCalls"), sums[4]},
            {QStringLiteral("totalNetworkBytes"), sums[5]},
            {QStringLiteral("totalStorageUpload"), sums[6]},
            {QStringLiteral("totalStorageDownload"), sums[7]},
            {QStringLiteral("users"), list}};
}

// Works on its own copy of the map and replaces only "users"; the totals stay as they arrived.
// Afterwards the list holds UserUsage values instead of maps.
QVariantMap usageSummaryFromWire(QVariantMap wire)
{
    QVariantList users;
    for (const QVariant& item : wire.value(QStringLiteral("users")).toList()) {
        QVariantMap map = item.toMap();
        for (const auto& [key, field] : counters()) {
            const QString name = QString::fromLatin1(key);
            // Counters may arrive as another numeric type and are made qint64 before the record is
            // read. An absent one stays absent, leaving fromFirestore() to deal with it.
            if (map.contains(name))
                map.insert(name, map.value(name).toLongLong());
        }
        ReadResult<UserUsage> read = UserUsage::fromFirestore(map.value(QStringLiteral("userId")).toString(), map);
        if (!read)
            throw std::invalid_argument(read.error().toStdString());
        users.append(QVariant::fromValue(read.take()));
    }
    wire.insert(QStringLiteral("users"), users);
    return wire;
}

}
