// The error monitor's grouping and day windows, and the health, crash-free, screen, network and
// usage figures, over read documents; and their wire forms both ways.
#include "domain/monitoring/diagnostic_figures.h"
#include "domain/monitoring/error_groups.h"

#include "core/services/diagnostics/error_fingerprint.h"
#include "support/fake_clock.h"

#include <QJsonDocument>
#include <QTest>

namespace {

QVariant minutesBefore(const Timestamp& now, qint64 minutes)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() - minutes * 60000000LL));
}

MonitoringDocument entry(const QString& id, const QString& message, const QVariant& at, const QVariantMap& more = {})
{
    QVariantMap data{{"message", message}, {"timestamp", at}, {"errorHash", errorFingerprint(message)}};
    data.insert(more);
    return {id, data};
}

// What the wire carries, read back as the client reads a reply.
QVariantList throughJson(const QJsonArray& wire)
{
    return QJsonDocument::fromJson(QJsonDocument(wire).toJson()).array().toVariantList();
}

QVariantMap throughJson(const QVariantMap& map)
{
    return QJsonDocument::fromJson(QJsonDocument(MonitoringWire::toJson(map)).toJson()).object().toVariantMap();
}

}

class TestMonitoringFigures : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

private slots:
    void init() { m_clock.set(Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)))); }

    void entriesAreGroupedByFingerprint()
    {
        const Timestamp now = m_clock.now();
        const QList<MonitoringDocument> newestFirst{
            entry("c", "HTTP 502 from /bills", minutesBefore(now, 0), {{"userId", "u1"}}),
            entry("b", "Other failure", minutesBefore(now, 1)),
            entry("a", "HTTP 500 from /bills", minutesBefore(now, 2), {{"userId", "u2"}, {"resolved", true}}),
        };
        const QList<GroupedError> groups = ErrorGroups::group(newestFirst, m_clock);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).count, 2);
        QCOMPARE(groups.at(0).latestEntry.message, QString("HTTP 502 from /bills"));
        QCOMPARE(groups.at(0).latestId, QString("c"));
        QCOMPARE(groups.at(0).lastSeen, now);
        QCOMPARE(groups.at(0).firstSeen, minutesBefore(now, 2).value<Timestamp>());
        QCOMPARE(groups.at(0).affectedUsers, 2);
        QCOMPARE(groups.at(0).entryIds, QStringList({"c", "a"}));
        QVERIFY(!groups.at(0).latestEntry.resolved);
        QCOMPARE(groups.at(1).count, 1);
        // Without a hash, the message groups.
        const QList<GroupedError> byMessage = ErrorGroups::group(
            {{"x", {{"message", "same"}, {"timestamp", minutesBefore(now, 0)}}},
             {"y", {{"message", "same"}, {"timestamp", minutesBefore(now, 1)}}}},
            m_clock);
        QCOMPARE(byMessage.size(), 1);
        QCOMPARE(byMessage.first().entryIds, QStringList({"x", "y"}));

        QCOMPARE(ErrorGroups::groupsFromWire(throughJson(ErrorGroups::toWire(groups)), m_clock), groups);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ErrorGroups::group({{"bad", {{"message", 5}, {"timestamp", minutesBefore(now, 0)}}}}, m_clock));
    }

    void thirtyDaysEndingTodayAndTheDayOfTheCutOff()
    {
        const QList<ErrorGroups::DayWindow> windows = ErrorGroups::windows(m_clock.now());
        QCOMPARE(windows.size(), 31);
        const QDate today = m_clock.nowDateTime().date();
        QVERIFY(windows.first().fromCutOff);
        QCOMPARE(windows.first().from, ErrorGroups::cutOff(m_clock.now()));
        QCOMPARE(windows.first().until, Timestamp::fromDateTime(today.addDays(-29).startOfDay()));
        QCOMPARE(windows.last().day, today.startOfDay());
        for (qsizetype i = 1; i < windows.size(); ++i)
            QCOMPARE(windows[i].from, windows[i - 1].until);

        QList<qint64> counts(31, 0);
        counts.last() = 3;
        QList<DailyErrorCount> days = ErrorGroups::daily(windows, counts);
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.first().day, today.addDays(-29).startOfDay());
        QCOMPARE(days.last().count, 3);
        counts.first() = 2;
        days = ErrorGroups::daily(windows, counts);
        QCOMPARE(days.size(), 31);
        QCOMPARE(days.first(), (DailyErrorCount{today.addDays(-30).startOfDay(), 2}));
        QCOMPARE(ErrorGroups::daysFromWire(throughJson(ErrorGroups::toWire(days))), days);
    }

    void healthStatus_data()
    {
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("errorRate");
        QTest::newRow("more than 5 errors") << 3 << 6 << "unhealthy" << 200.0;
        QTest::newRow("rate 5") << 100 << 5 << "healthy" << 5.0;
        QTest::newRow("rate 10") << 10 << 1 << "unhealthy" << 10.0;
        QTest::newRow("no starts") << 0 << 0 << "healthy" << 0.0;
    }
    void healthStatus()
    {
        QFETCH(int, starts);
        QFETCH(int, errors);
        QFETCH(QString, status);
        QFETCH(double, errorRate);
        QList<MonitoringDocument> records;
        for (int i = 0; i < starts; ++i)
            records.append({QString::number(i), {{"startupTimeMs", qint64(100 + i)}, {"platform", "linux"}}});
        const QVariantMap summary = throughJson(DiagnosticFigures::health(records, errors));
        QCOMPARE(summary.value("status").toString(), status);
        QCOMPARE(summary.value("errorRate").toDouble(), errorRate);
        QCOMPARE(summary.value("sessionsLast24h").toLongLong(), starts);
        QCOMPARE(summary.value("recentErrorCount").toLongLong(), errors);
        QCOMPARE(summary.value("uptimeHours").toLongLong(), starts > 0 ? 24 : 0);
        if (starts > 0)
            QCOMPARE(summary.value("platformDistribution").toMap().value("linux").toLongLong(), starts);
    }

    void crashFreeShare()
    {
        QVariantMap stats = DiagnosticFigures::crashFree({}, {});
        QCOMPARE(stats.value("crashFreePercent").toDouble(), 100.0);
        QCOMPARE(stats.value("totalUsers").toLongLong(), 0);
        QList<MonitoringDocument> starts;
        for (const char* user : {"a", "b", "c", "d", "a"})
            starts.append({{}, {{"userId", user}}});
        stats = DiagnosticFigures::crashFree(starts, {{{}, {{"userId", "b"}, {"severity", "critical"}}}});
        QCOMPARE(stats.value("totalUsers").toLongLong(), 4);
        QCOMPARE(stats.value("usersWithCrashes").toLongLong(), 1);
        QCOMPARE(stats.value("crashFreePercent").toDouble(), 75.0);
    }

    void screenAverages()
    {
        const QVariantMap none = DiagnosticFigures::screens({});
        QCOMPARE(none.value("totalMeasurements").toLongLong(), 0);
        QCOMPARE(none.value("avgLoadTime").toLongLong(), 0);
        const QVariantMap summary = DiagnosticFigures::screens(
            {{{}, {{"screenName", "Billing"}, {"loadTimeMs", qint64(300)}}},
             {{}, {{"screenName", "Billing"}, {"loadTimeMs", qint64(601)}}},
             {{}, {{"screenName", "Khata"}, {"loadTimeMs", qint64(99)}}}});
        QCOMPARE(summary.value("screens").toMap().value("Billing").toLongLong(), 450);
        QCOMPARE(summary.value("avgLoadTime").toLongLong(), 333);
        QCOMPARE(summary.value("totalMeasurements").toLongLong(), 3);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DiagnosticFigures::screens({{{}, {{"loadTimeMs", "slow"}}}}));
    }

    void networkRatesKeepTheOrderMet()
    {
        const QVariantMap network = throughJson(DiagnosticFigures::network({
            {{}, {{"type", "storage"}, {"latencyMs", qint64(100)}, {"success", true}}},
            {{}, {{"type", "auth"}, {"latencyMs", qint64(100)}}},
            {{}, {{"type", "storage"}, {"latencyMs", qint64(201)}, {"success", false}}},
            {{}, {{"type", "storage"}, {"latencyMs", qint64(300)}}},
        }));
        const QVariantList operations = network.value("operations").toList();
        QCOMPARE(operations.size(), 2);
        const QVariantMap storage = operations.at(0).toMap();
        QCOMPARE(storage.value("type").toString(), QString("storage"));
        QCOMPARE(storage.value("successRate").toLongLong(), 67);
        QCOMPARE(storage.value("avgLatency").toLongLong(), 200);
        QCOMPARE(storage.value("count").toLongLong(), 3);
        QCOMPARE(operations.at(1).toMap().value("type").toString(), QString("auth"));
        QCOMPARE(network.value("totalRequests").toLongLong(), 4);
        QCOMPARE(DiagnosticFigures::network({}).value("successRate").toLongLong(), 100);
    }

    void usageWithoutAnEstimatedCostIsLeftOut()
    {
        const QList<UserUsage> users = DiagnosticFigures::usage({
            {"a", {{"estimatedCost", 2.0}, {"firestoreReads", qint64(200000)}, {"isAdmin", true}, {"email", "a@x.in"}}},
            {"b", {{"estimatedCost", 1.0}, {"firestoreWrites", qint64(100000)}}},
            {"c", {{"firestoreReads", qint64(999)}}},
        });
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.first().userId, QString("a"));
        const QVariantMap summary =
            DiagnosticFigures::usageSummaryFromWire(throughJson(DiagnosticFigures::usageSummary(users)));
        QCOMPARE(summary.value("totalUsers").toLongLong(), 2);
        QCOMPARE(summary.value("adminUsers").toLongLong(), 1);
        QCOMPARE(summary.value("regularUsers").toLongLong(), 1);
        QCOMPARE(summary.value("totalReads").toLongLong(), 200000);
        QVERIFY(qAbs(summary.value("adminCost").toDouble() - 0.12) < 1e-9);
        QVERIFY(qAbs(summary.value("userCost").toDouble() - 0.18) < 1e-9);
        const QVariantList listed = summary.value("users").toList();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.first().value<UserUsage>(), users.first());
        QCOMPARE(listed.last().value<UserUsage>().email, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMonitoringFigures)
#include "tst_monitoring_figures.moc"
