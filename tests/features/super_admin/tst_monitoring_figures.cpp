// The error monitor's grouping and day windows, and the health, crash-free, screen, network and
// usage figures, over read documents; their wire forms both ways; and the pages' texts and
// colours of them.
#include "domain/monitoring/diagnostic_figures.h"
#include "domain/monitoring/error_groups.h"

#include "core/services/diagnostics/error_fingerprint.h"
#include "core/utils/formatters.h"
#include "features/super_admin/models/admin_user.h"
#include "features/super_admin/models/monitoring_formats.h"
#include "support/fake_clock.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Wraps a moment the given number of minutes before now as a Timestamp inside a QVariant, the form
// the figures read from a document. One minute is 60,000,000 microseconds, and zero gives now
// itself.
QVariant minutesBefore(const Timestamp& now, qint64 minutes)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() - minutes * 60000000LL));
}

// Builds an error document whose hash is computed from its own message, so the grouping tests
// depend on errorFingerprint as well as on ErrorGroups. The extra fields are inserted last, so a
// key given there replaces the default under the same name.
MonitoringDocument entry(const QString& id, const QString& message, const QVariant& at, const QVariantMap& more = {})
{
    QVariantMap data{{"message", message}, {"timestamp", at}, {"errorHash", errorFingerprint(message)}};
    data.insert(more);
    return {id, data};
}

// What the wire carries, read back as the client reads a reply.
QVariantList throughJson(const QJsonArray& wire)
{
    // Going through the JSON bytes, and not just the QJsonArray, leaves nothing but plain JSON
    // values. Typed values such as Timestamp have to be rebuilt by the fromWire functions under
    // test.
    return QJsonDocument::fromJson(QJsonDocument(wire).toJson()).array().toVariantList();
}

// The overload for summaries. MonitoringWire::toJson turns the typed values into JSON first, and
// the map that comes back holds plain JSON types.
QVariantMap throughJson(const QVariantMap& map)
{
    return QJsonDocument::fromJson(QJsonDocument(MonitoringWire::toJson(map)).toJson()).object().toVariantMap();
}

}

// Most inputs are literal documents, so the expected figures can be worked out by hand. The one
// shared state is the fake clock, which is set again before each test.
class TestMonitoringFigures : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

private slots:
    // Qt Test calls this before each test function, so no test sees a clock moved by another. The
    // moment is 3 pm local time on 16 December 2026, and the dates expected below are counted back
    // from it.
    void init() { m_clock.set(Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)))); }

    // The 502 and the 500 from /bills share a fingerprint, so "c" and "a" make one group of two
    // although "b" stands between them. The input is ordered newest first, and the group's latest
    // entry and its ids follow that order.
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
        // The span comes from both ends of the group: last seen from "c" at now, first seen from
        // "a" two minutes earlier. The users u1 and u2 count as two.
        QCOMPARE(groups.at(0).lastSeen, now);
        QCOMPARE(groups.at(0).firstSeen, minutesBefore(now, 2).value<Timestamp>());
        QCOMPARE(groups.at(0).affectedUsers, 2);
        QCOMPARE(groups.at(0).entryIds, QStringList({"c", "a"}));
        // Whether a group is resolved is read from its newest entry. The older "a" is marked
        // resolved, but "c" came after it and is not, so the error counts as open again.
        QVERIFY(!groups.at(0).latestEntry.resolved);
        QCOMPARE(groups.at(1).count, 1);
        // Without a hash, the message groups.
        const QList<GroupedError> byMessage = ErrorGroups::group(
            {{"x", {{"message", "same"}, {"timestamp", minutesBefore(now, 0)}}},
             {"y", {{"message", "same"}, {"timestamp", minutesBefore(now, 1)}}}},
            m_clock);
        // These documents are written out without entry(), so they carry no errorHash, and the
        // equal message alone has to bring them together.
        QCOMPARE(byMessage.size(), 1);
        QCOMPARE(byMessage.first().entryIds, QStringList({"x", "y"}));

        // Groups must survive the trip to JSON and back unchanged, so a field added to
        // GroupedError has to be carried both by toWire and by groupsFromWire for this to hold.
        QCOMPARE(ErrorGroups::groupsFromWire(throughJson(ErrorGroups::toWire(groups)), m_clock), groups);
        // A message of the wrong type is an error and is not turned into the text "5": grouping
        // throws, so a malformed document cannot pass as an ordinary entry.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ErrorGroups::group({{"bad", {{"message", 5}, {"timestamp", minutesBefore(now, 0)}}}}, m_clock));
    }

    // There are 31 windows: a part of a day from the cut-off to the next midnight, then 30 whole
    // days ending today. With today at 16 December the whole days begin on 17 November, and the
    // part belongs to 16 November.
    void thirtyDaysEndingTodayAndTheDayOfTheCutOff()
    {
        const QList<ErrorGroups::DayWindow> windows = ErrorGroups::windows(m_clock.now());
        QCOMPARE(windows.size(), 31);
        const QDate today = m_clock.nowDateTime().date();
        QVERIFY(windows.first().fromCutOff);
        QCOMPARE(windows.first().from, ErrorGroups::cutOff(m_clock.now()));
        QCOMPARE(windows.first().until, Timestamp::fromDateTime(today.addDays(-29).startOfDay()));
        QCOMPARE(windows.last().day, today.startOfDay());
        // Each window starts exactly where the one before it ends. A gap would lose errors, and an
        // overlap would count them twice.
        for (qsizetype i = 1; i < windows.size(); ++i)
            QCOMPARE(windows[i].from, windows[i - 1].until);

        // The counts run parallel to the windows, one for each in the same order, so the first
        // count is that of the cut-off's part of a day and the last is today's.
        QList<qint64> counts(31, 0);
        counts.last() = 3;
        // An empty first window gives no day, so 31 counts become 30 days and the strip begins
        // with the first whole day.
        QList<DailyErrorCount> days = ErrorGroups::daily(windows, counts);
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.first().day, today.addDays(-29).startOfDay());
        QCOMPARE(days.last().count, 3);
        // With errors in the cut-off's window that day is kept, which makes 31. It is labelled
        // with its own midnight, 16 November, and not with the later moment at which the window
        // starts.
        counts.first() = 2;
        days = ErrorGroups::daily(windows, counts);
        QCOMPARE(days.size(), 31);
        QCOMPARE(days.first(), (DailyErrorCount{today.addDays(-30).startOfDay(), 2}));
        QCOMPARE(ErrorGroups::daysFromWire(throughJson(ErrorGroups::toWire(days))), days);
    }

    // The error rate is errors per hundred starts: 6 errors on 3 starts give 200, and 1 on 10
    // gives 10. That single error shows that the rate alone can make the status unhealthy, while 5
    // errors at a rate of 5 still pass. With no starts the rate is 0 and nothing is divided by
    // zero.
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
        // The error count is handed in beside the start records, and the summary is read back from
        // JSON, so the numbers are checked as a client would receive them.
        const QVariantMap summary = throughJson(DiagnosticFigures::health(records, errors));
        QCOMPARE(summary.value("status").toString(), status);
        QCOMPARE(summary.value("errorRate").toDouble(), errorRate);
        QCOMPARE(summary.value("sessionsLast24h").toLongLong(), starts);
        QCOMPARE(summary.value("recentErrorCount").toLongLong(), errors);
        // The uptime follows from whether there were any starts at all: one or more give 24 hours,
        // none gives 0. It does not grow with their number.
        QCOMPARE(summary.value("uptimeHours").toLongLong(), starts > 0 ? 24 : 0);
        if (starts > 0)
            QCOMPARE(summary.value("platformDistribution").toMap().value("linux").toLongLong(), starts);
    }

    // The share counts users and not starts: user "a" starts twice, so five starts make four
    // users. One of them, "b", has a critical error, which leaves 3 of 4, or 75 percent. With no
    // users the share is 100, which avoids a division by zero.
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

    // Billing averages (300 + 601) / 2 = 450.5, given as 450. The overall average is taken over
    // the three measurements, 1000 / 3 = 333, and not over the two screens' averages, which would
    // give about 274.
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
        // A load time given as text throws. Reading it as 0 would silently pull the averages down.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DiagnosticFigures::screens({{{}, {{"loadTimeMs", "slow"}}}}));
    }

    // The operations are a list because their order matters: storage is met first and stays first,
    // where a map sorted by key would put auth ahead of it.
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
        // A request without a success field counts as a success, so storage has 2 of 3, which is
        // 66.7 and rounds up to 67. Its latency is 601 / 3 = 200.3, shown as 200.
        QCOMPARE(storage.value("successRate").toLongLong(), 67);
        QCOMPARE(storage.value("avgLatency").toLongLong(), 200);
        QCOMPARE(storage.value("count").toLongLong(), 3);
        QCOMPARE(operations.at(1).toMap().value("type").toString(), QString("auth"));
        QCOMPARE(network.value("totalRequests").toLongLong(), 4);
        // With no requests the success rate is 100 and not 0, so a quiet period does not look like
        // an outage.
        QCOMPARE(DiagnosticFigures::network({}).value("successRate").toLongLong(), 100);
    }

    // A usage document counts only when it has an estimated cost: "c" has reads but no cost, so it
    // appears neither in the list nor in the totals.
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
        // The costs are worked out from the operations and not from the estimatedCost fields of
        // 2.0 and 1.0. The 200,000 reads of "a" come to 0.12 and the 100,000 writes of "b" to
        // 0.18. They are compared with a tolerance because they are doubles.
        QVERIFY(qAbs(summary.value("adminCost").toDouble() - 0.12) < 1e-9);
        QVERIFY(qAbs(summary.value("userCost").toDouble() - 0.18) < 1e-9);
        const QVariantList listed = summary.value("users").toList();
        QCOMPARE(listed.size(), 2);
        // usageSummaryFromWire turns the listed users back into UserUsage values, equal to those
        // that went in. An email that was missing must come back as no value and not as an empty
        // string.
        QCOMPARE(listed.first().value<UserUsage>(), users.first());
        QCOMPARE(listed.last().value<UserUsage>().email, std::nullopt);
    }

    // The rows sit on both sides of each limit. What "extra" means depends on the figure: the icon
    // for crash-free, the colour with the flag off for latency, the label for load, and nothing
    // for success.
    void bands_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("extra");
        namespace F = MonitoringFormats;
        QTest::newRow("crash-free 99.0") << "crash" << 99.0 << F::green << "verified";
        // The band is chosen from the exact value and not from a rounded one. To one decimal 98.96
        // would read 99.0, yet it stays orange; in the same way 94.99 is red although it would
        // read 95.0.
        QTest::newRow("crash-free 98.96") << "crash" << 98.96 << F::orange << "warning";
        QTest::newRow("crash-free 94.99") << "crash" << 94.99 << F::red << "error";
        // The flag matters only in the lowest band of these rows, teal with it and green without.
        // From 200 on both forms give the same colour.
        QTest::newRow("latency 199") << "latency" << 199.0 << F::teal << F::green;
        QTest::newRow("latency 200") << "latency" << 200.0 << F::orange << F::orange;
        QTest::newRow("latency 499") << "latency" << 499.0 << F::orange << F::orange;
        QTest::newRow("latency 500") << "latency" << 500.0 << F::red << F::red;
        QTest::newRow("load 299") << "load" << 299.0 << F::blue << "Fast";
        QTest::newRow("load 300") << "load" << 300.0 << F::orange << "OK";
        QTest::newRow("load 599") << "load" << 599.0 << F::orange << "OK";
        QTest::newRow("load 600") << "load" << 600.0 << F::red << "Slow!";
        QTest::newRow("load 1500") << "load" << 1500.0 << F::red << "Slow!";
        QTest::newRow("success 99") << "success" << 99.0 << F::green << "";
        QTest::newRow("success 98") << "success" << 98.0 << F::orange << "";
        QTest::newRow("success 95") << "success" << 95.0 << F::orange << "";
        QTest::newRow("success 94") << "success" << 94.0 << F::red << "";
    }
    // One test serves the four figures and picks the functions by name, and a name it does not
    // know is taken as success. The value column is a double for the sake of crash-free; the
    // others are whole numbers, so the cast to qint64 loses nothing.
    void bands()
    {
        namespace F = MonitoringFormats;
        QFETCH(QString, figure);
        QFETCH(double, value);
        QFETCH(QString, colour);
        QFETCH(QString, extra);
        if (figure == "crash") {
            QCOMPARE(F::crashFreeColour(value), colour);
            QCOMPARE(F::crashFreeIcon(value), extra);
        } else if (figure == "latency") {
            QCOMPARE(F::latencyColour(qint64(value), true), colour);
            QCOMPARE(F::latencyColour(qint64(value), false), extra);
        } else if (figure == "load") {
            QCOMPARE(F::loadColour(qint64(value), true), colour);
            QCOMPARE(F::loadLabel(qint64(value)), extra);
        } else {
            QCOMPARE(F::successColour(qint64(value)), colour);
        }
    }

    // Counts step up by thousands and bytes by 1024. The unit is chosen before the number is
    // rounded, so 999,999 is still in thousands and reads "1000.0K", and 1,048,575 bytes read
    // "1024.0 KB".
    void countsAndBytes_data()
    {
        QTest::addColumn<bool>("bytes");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << false << qint64(999) << "999";
        QTest::newRow("1,000") << false << qint64(1000) << "1.0K";
        QTest::newRow("999,999") << false << qint64(999999) << "1000.0K";
        QTest::newRow("1,000,000") << false << qint64(1000000) << "1.0M";
        QTest::newRow("1,023 B") << true << qint64(1023) << "1023 B";
        QTest::newRow("1,024 B") << true << qint64(1024) << "1.0 KB";
        QTest::newRow("1,048,575 B") << true << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1,048,576 B") << true << qint64(1048576) << "1.0 MB";
        QTest::newRow("1,073,741,824 B") << true << qint64(1073741824) << "1.0 GB";
    }
    void countsAndBytes()
    {
        QFETCH(bool, bytes);
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(bytes ? MonitoringFormats::formatBytes(value) : MonitoringFormats::formatNumber(value), text);
    }

    // The two user texts differ on purpose in these expectations: regularUsersText has a singular,
    // while usersText keeps "users" even for 1.
    void costTexts()
    {
        namespace F = MonitoringFormats;
        QCOMPARE(F::adminsText(1), QString("1 admin"));
        QCOMPARE(F::adminsText(2), QString("2 admins"));
        QCOMPARE(F::regularUsersText(1), QString("1 user"));
        QCOMPARE(F::regularUsersText(0), QString("0 users"));
        QCOMPARE(F::usersText(1), QString("1 users"));
    }

    // The share is clear days over days shown, so 29 of 30 is 96.7 and 30 of 31 is 96.8. The
    // cut-off's extra day changes the divisor, which is why both lengths have rows.
    void theStrip_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("clear");
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("colour");
        QTest::newRow("29 of 30") << 30 << 29 << "96.7" << MonitoringFormats::amber;
        QTest::newRow("30 of 30") << 30 << 30 << "100.0" << MonitoringFormats::green;
        QTest::newRow("28 of 30") << 30 << 28 << "93.3" << MonitoringFormats::red;
        QTest::newRow("a 31st day, clear") << 31 << 31 << "100.0" << MonitoringFormats::green;
        QTest::newRow("a 31st day of errors") << 31 << 30 << "96.8" << MonitoringFormats::amber;
    }
    void theStrip()
    {
        QFETCH(int, days);
        QFETCH(int, clear);
        QFETCH(QString, share);
        QFETCH(QString, colour);
        // Starts with no errors, then gives the first days - clear entries three errors each. For
        // 30 days with 28 clear, entries 0 and 1 are set. The share counts days with errors, so
        // three on a day weigh the same as one.
        QList<qint64> counts(days, 0);
        for (int i = clear; i < days; ++i)
            counts[i - clear] = 3;
        const double value = MonitoringFormats::errorFreeShare(counts);
        QCOMPARE(QString::number(value, 'f', 1), share);
        QCOMPARE(MonitoringFormats::shareColour(value), colour);
        const QDateTime day(QDate(2026, 12, 5), QTime(0, 0));
        QCOMPARE(MonitoringFormats::dayTip(day, 1), QString("Dec 5: 1 error"));
        QCOMPARE(MonitoringFormats::dayTip(day, 0), QString("Dec 5: 0 errors"));
        QCOMPARE(MonitoringFormats::dayTip(day, 2), QString("Dec 5: 2 errors"));
        // A day's colour goes by its own count: none is green, 5 is still amber and 6 is red.
        QCOMPARE(MonitoringFormats::dayColour(0), MonitoringFormats::green);
        QCOMPARE(MonitoringFormats::dayColour(5), MonitoringFormats::amber);
        QCOMPARE(MonitoringFormats::dayColour(6), MonitoringFormats::red);
    }

    // Units are cut down and not rounded, so 59 minutes stay minutes. At 7 days the text becomes a
    // date, 9 December for a now of the 16th. A moment in the future, as from a device whose clock
    // runs ahead, reads "just now".
    void errorTimeAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << "just now";
        QTest::newRow("in the future") << qint64(-120) << "just now";
        QTest::newRow("60 s") << qint64(60) << "1m ago";
        QTest::newRow("59 min") << qint64(59 * 60) << "59m ago";
        QTest::newRow("60 min") << qint64(3600) << "1h ago";
        QTest::newRow("24 h") << qint64(86400) << "1d ago";
        QTest::newRow("6 d") << qint64(6 * 86400) << "6d ago";
        QTest::newRow("7 d") << qint64(7 * 86400) << "Dec 9";
    }
    void errorTimeAgo()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));
        QCOMPARE(MonitoringFormats::errorTimeAgo(now.addSecs(-secondsAgo), now), text);
        QCOMPARE(MonitoringFormats::clockTime(now), QString("3:00 PM"));
        QCOMPARE(MonitoringFormats::fullDate(now), QString("Dec 16, 2026"));
    }

    // The error monitor's, the operator's user list's and the shared relative time stay apart:
    // the same moments read differently through each.
    void theThreeTimeAgoRules_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("lastActive");
        QTest::addColumn<QString>("relative");
        QTest::newRow("59 s") << qint64(59) << "just now" << "Just now" << "Just now";
        QTest::newRow("60 s") << qint64(60) << "1m ago" << "1m ago" << "1m ago";
        QTest::newRow("6 d 23 h") << qint64((6 * 24 + 23) * 3600) << "6d ago" << "6d ago" << "6d ago";
        // The rules part at seven days: the errors' and the shared text turn to a date, while the
        // user list goes on in weeks. Below a minute they differ only in the capital letter.
        QTest::newRow("7 d") << qint64(7 * 86400) << "Dec 9" << "1w ago" << "Dec 9";
        QTest::newRow("14 d") << qint64(14 * 86400) << "Dec 2" << "2w ago" << "Dec 2";
    }
    void theThreeTimeAgoRules()
    {
        QFETCH(qint64, secondsAgo);
        const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));
        const QDateTime at = now.addSecs(-secondsAgo);
        // QTEST compares with the column of the given name in the current row, so the three
        // expected texts need no QFETCH.
        QTEST(MonitoringFormats::errorTimeAgo(at, now), "errors");
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QTEST((UserActivity{at, {}, {}}.lastActiveAgo(now)), "lastActive");
        QTEST(Formatters::relativeTime(Timestamp::fromDateTime(at), Timestamp::fromDateTime(now)), "relative");
    }

    void theSurvey()
    {
        namespace F = MonitoringFormats;
        // The score is promoters less detractors, in percent of the answers: 10 and 9 against 0
        // give (2 - 1) / 5, or 20. The 8 and the 7 count only in the divisor. The average is 34 /
        // 5 = 6.8.
        const F::NpsSummary five = F::npsSummary({10, 9, 8, 7, 0});
        QCOMPARE(five.score, 20.0);
        QCOMPARE(F::npsCaption(five.score), QString("Good"));
        QCOMPARE(F::npsColour(five.score), F::orange);
        QCOMPARE(five.average, 6.8);
        // There are eleven columns, for the answers 0 to 10. Heights are relative to the fullest
        // column, here one answer, so each column with an answer is 100, and an empty one keeps a
        // height of 4 so that it stays visible.
        QCOMPARE(F::npsBars({10, 9, 8, 7, 0}), (QList<int>{100, 4, 4, 4, 4, 4, 4, 100, 100, 100, 100}));
        QCOMPARE(F::npsCaption(50), QString("Excellent"));
        QCOMPARE(F::npsCaption(0), QString("Good"));
        QCOMPARE(F::npsCaption(-0.1), QString("Needs Work"));
        const F::NpsSummary one = F::npsSummary({5});
        QCOMPARE(one.score, -100.0);
        QCOMPARE(one.average, 5.0);
        QCOMPARE(F::npsBars({5}).at(5), 100);
        // With no answers there is no fullest column to divide by, and the eleven columns stay at
        // the least height.
        QCOMPARE(F::npsBars({}), QList<int>(11, 4));
        // Above 10: the last column, a promoter at its full value.
        QCOMPARE(F::npsBars({12}).at(10), 100);
        QCOMPARE(F::npsSummary({12}).average, 12.0);
        // An id of 28 characters is cut to 20 and gets dots; one of exactly 20 is left whole.
        QCOMPARE(F::shortUserId(QString(28, 'u')), QString(20, 'u') + "...");
        QCOMPARE(F::shortUserId(QString(20, 'u')), QString(20, 'u'));
        // The day comes first and nothing is padded, so 5 January reads 5/1/2025. A null date
        // gives a text and not an empty string.
        QCOMPARE(F::answerDate(QDateTime(QDate(2025, 1, 5), QTime(9, 0))), QString("5/1/2025"));
        QCOMPARE(F::answerDate({}), QString("Unknown date"));
        QCOMPARE(F::scoreBand(6), QString("Detractor"));
        QCOMPARE(F::scoreBand(8), QString("Passive"));
        QCOMPARE(F::scoreBand(9), QString("Promoter"));
    }

    void platformsAndShares()
    {
        namespace F = MonitoringFormats;
        QCOMPARE(F::platform("ios").value("label").toString(), QString("iOS"));
        // The platform is looked up by its exact key, so "Windows" with a capital is unknown, as
        // is a name that is not in the table. Callers have to pass the key in lower case.
        QCOMPARE(F::platform("Windows").value("label").toString(), QString("Unknown"));
        QCOMPARE(F::platform("beos"), F::platform("unknown"));
        // The text cuts the fraction off, so 0.999 reads 99% and does not claim to be full. Above
        // 1 the text goes on to 120%, while the bar's fill is held between 0 and 1 so that it
        // cannot be drawn outside its track.
        QCOMPARE(F::shareText(0.999), QString("99%"));
        QCOMPARE(F::shareText(1.2), QString("120%"));
        QCOMPARE(F::shareFill(1.2), 1.0);
        QCOMPARE(F::shareFill(-0.5), 0.0);
    }
};

// Runs with a QCoreApplication and no GUI. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestMonitoringFigures)
#include "tst_monitoring_figures.moc"
