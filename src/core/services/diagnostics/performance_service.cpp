/*
 * Summarises the last 24 hours of stored measurements: screen load times, users without a critical
 * error, and network latency and success. Each summary awaits its query of at most 2000 documents
 * per collection, folds the documents in memory and returns a variant map. The field readers throw
 * on a value of the wrong type, and the summary's own catch block then logs the failure and
 * returns neutral figures. A caller therefore gets a map rather than an exception, but one
 * malformed measurement can replace a whole summary.
 */
#include "core/services/diagnostics/performance_service.h"

#include "core/data/app_database.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QSet>
#include <cmath>
#include <stdexcept>

namespace {

// 86,400,000,000 microseconds, more than 32 bits can hold; the LL suffix makes the whole product
// 64-bit.
constexpr qint64 performanceWindowMicros = 24LL * 3600 * 1000000;

// An absent or null field gives the fallback, but any other type than qint64 throws, even a double
// holding a whole number. Nothing is converted silently.
qint64 integerOr(const QVariantMap& data, const QString& key, qint64 missing)
{
    const QVariant value = data.value(key);
    if (!value.isValid() || value.isNull())
        return missing;
    if (value.metaType() != QMetaType::fromType<qint64>())
        throw std::invalid_argument((key + QStringLiteral(" is not an integer")).toStdString());
    return value.toLongLong();
}

// Same contract as integerOr, for texts: absent or null gives the fallback, another type throws.
QString textOr(const QVariantMap& data, const QString& key, const QString& missing)
{
    const QVariant value = data.value(key);
    if (!value.isValid() || value.isNull())
        return missing;
    if (value.metaType() != QMetaType::fromType<QString>())
        throw std::invalid_argument((key + QStringLiteral(" is not a text")).toStdString());
    return value.toString();
}

// Counts a user once however many documents they have. Documents without a text "userId" are
// skipped instead of throwing, so here a malformed document does not spoil the summary.
QSet<QString> distinctUsers(const QuerySnapshot& snapshot)
{
    QSet<QString> users;
    for (const DocumentSnapshot& document : snapshot.docs()) {
        const QVariant user = document.data().value_or(QVariantMap()).value(QStringLiteral("userId"));
        if (user.metaType() == QMetaType::fromType<QString>())
            users.insert(user.toString());
    }
    return users;
}

// Used both when there are no measurements and when the query fails. No requests reads as 100
// percent success, and "totalRequests" is absent, unlike in a full result. The explicit qint64
// keeps the number type the same as in measured figures.
QVariantMap noNetworkFigures()
{
    return {{QStringLiteral("operations"), QVariantMap()},
            {QStringLiteral("avgLatency"), QVariant::fromValue<qint64>(0)},
            {QStringLiteral("successRate"), QVariant::fromValue<qint64>(100)}};
}

// Used for an empty window and for a failure alike; it has no "totalMeasurements" entry.
QVariantMap noScreenFigures()
{
    return {{QStringLiteral("screens"), QVariantMap()}, {QStringLiteral("avgLoadTime"), QVariant::fromValue<qint64>(0)}};
}

// Rounds to the nearest whole percent: 2 of 3 is 66.67 and gives 67. The whole must not be zero,
// which callers ensure by returning early on an empty snapshot.
qint64 percent(qint64 part, qint64 whole)
{
    return qint64(std::round(double(part) / double(whole) * 100));
}

}

PerformanceService::PerformanceService(const AppDatabase& database, const Clock& clock)
    : m_database(database), m_clock(clock)
{
}

// Worked out from the clock at each call, so the window slides with time. The queries compare with
// "greater than", which leaves out a document stamped exactly 24 hours ago.
QVariant PerformanceService::since() const
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(m_clock.now().microsecondsSinceEpoch() - performanceWindowMicros));
}

// Keeps a sum and a count per screen, then divides. The overall average is taken over the
// measurements, not over the screen averages: loads of 100 and 200 on one screen and 900 on
// another give 150 and 900 per screen, but 1200 / 3 = 400 overall.
QCoro::Task<QVariantMap> PerformanceService::getScreenPerformanceSummary()
{
    try {
        const QuerySnapshot snapshot = co_await m_database.database()
                                           .collection(QStringLiteral("screen_performance"))
                                           .where("timestamp", FilterOperator::IsGreaterThan, since())
                                           .limit(2000)
                                           .get();
        // Also guards the division by the snapshot's size further down.
        if (snapshot.isEmpty())
            co_return noScreenFigures();
        QMap<QString, std::pair<qint64, qint64>> screens;  // sum, count
        qint64 total = 0;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            const QVariantMap data = document.data().value_or(QVariantMap());
            // A document without a load time still counts as a measurement of 0 and so lowers the
            // averages.
            const qint64 load = integerOr(data, QStringLiteral("loadTimeMs"), 0);
            // The first access to a screen inserts a pair of zeros. The count is raised in the
            // same pass, so no stored entry has a count of zero when the averages are divided.
            auto& figures = screens[textOr(data, QStringLiteral("screenName"), QStringLiteral("unknown"))];
            figures.first += load;
            ++figures.second;
            total += load;
        }
        QVariantMap averages;
        // Integer division drops the fraction: a sum of 250 over 3 loads gives 83.
        for (auto it = screens.cbegin(); it != screens.cend(); ++it)
            averages.insert(it.key(), it->first / it->second);
        co_return QVariantMap{{QStringLiteral("screens"), averages},
                              {QStringLiteral("avgLoadTime"), total / qint64(snapshot.size())},
                              {QStringLiteral("totalMeasurements"), qint64(snapshot.size())}};
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get screen performance: ") + errorText(std::current_exception());
        co_return noScreenFigures();
    }
}

QCoro::Task<QVariantMap> PerformanceService::getCrashFreeStats()
{
    try {
        const Database db = m_database.database();
        const QuerySnapshot starts = co_await db.collection(QStringLiteral("app_health"))
                                         .where("timestamp", FilterOperator::IsGreaterThan, since())
                                         .limit(2000)
                                         .get();
        const QuerySnapshot crashes = co_await db.collection(QStringLiteral("error_logs"))
                                          .where("severity", FilterOperator::IsEqualTo, QStringLiteral("critical"))
                                          .where("timestamp", FilterOperator::IsGreaterThan, since())
                                          .limit(2000)
                                          .get();
        const qint64 totalUsers = distinctUsers(starts).size();
        const qint64 usersWithCrashes = distinctUsers(crashes).size();
        const qint64 crashFreeUsers = totalUsers > 0 ? totalUsers - usersWithCrashes : 0;
        // The percentage stays a double here, unlike the rounded network rates. With no users it
        // is 100, which also avoids dividing by zero.
        const double crashFreePercent = totalUsers > 0 ? double(crashFreeUsers) / double(totalUsers) * 100 : 100.0;
        co_return QVariantMap{{QStringLiteral("crashFreePercent"), crashFreePercent},
                              {QStringLiteral("totalUsers"), totalUsers},
                              {QStringLiteral("usersWithCrashes"), usersWithCrashes},
                              {QStringLiteral("crashFreeUsers"), crashFreeUsers}};
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get crash-free stats: ") + errorText(std::current_exception());
        // A failure reports the same 100 percent as an empty window, but without
        // "usersWithCrashes" and "crashFreeUsers".
        co_return QVariantMap{{QStringLiteral("crashFreePercent"), 100.0},
                              {QStringLiteral("totalUsers"), QVariant::fromValue<qint64>(0)}};
    }
}

// Groups requests by type and keeps a grand total beside the groups. The overall latency and
// success rate are therefore weighted by request count, not averaged from the per-type figures.
QCoro::Task<QVariantMap> PerformanceService::getNetworkHealthSummary()
{
    try {
        const QuerySnapshot snapshot = co_await m_database.database()
                                           .collection(QStringLiteral("network_metrics"))
                                           .where("timestamp", FilterOperator::IsGreaterThan, since())
                                           .limit(2000)
                                           .get();
        // Past this point there is at least one document, so the total count used as a divisor is
        // above zero.
        if (snapshot.isEmpty())
            co_return noNetworkFigures();
        struct Figures
        {
            qint64 latency = 0;
            qint64 successes = 0;
            qint64 count = 0;
        };
        QStringList order;
        QHash<QString, Figures> types;
        Figures all;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            const QVariantMap data = document.data().value_or(QVariantMap());
            const QString type = textOr(data, QStringLiteral("type"), QStringLiteral("unknown"));
            const qint64 latency = integerOr(data, QStringLiteral("latencyMs"), 0);
            const QVariant success = data.value(QStringLiteral("success"));
            if (success.isValid() && !success.isNull() && success.metaType() != QMetaType::fromType<bool>())
                throw std::invalid_argument("success is not a boolean");
            // Only an explicit false counts as a failure; a request with no "success" value is
            // taken as successful.
            const bool succeeded = !success.isValid() || success.isNull() || success.toBool();
            // Must come before types[type] below, which inserts the entry and would make this test
            // fail for new types.
            if (!types.contains(type))
                order.append(type);
            // Adds the request to its own type and to the total in one pass. The pointer into the
            // hash is used only until the next document, because a later insertion may move the
            // entries.
            for (Figures* figures : {&types[type], &all}) {
                figures->latency += latency;
                figures->successes += succeeded ? 1 : 0;
                ++figures->count;
            }
        }
        QVariantMap operations;
        for (const QString& type : order) {
            const Figures& figures = types[type];
            operations.insert(type, QVariantMap{{QStringLiteral("avgLatency"), figures.latency / figures.count},
                                                {QStringLiteral("successRate"), percent(figures.successes, figures.count)},
                                                {QStringLiteral("count"), figures.count}});
        }
        co_return QVariantMap{{QStringLiteral("operations"), operations},
                              {QStringLiteral("avgLatency"), all.latency / all.count},
                              {QStringLiteral("successRate"), percent(all.successes, all.count)},
                              {QStringLiteral("totalRequests"), all.count}};
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get network health: ") + errorText(std::current_exception());
        co_return noNetworkFigures();
    }
}
