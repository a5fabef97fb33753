/*
 * Runs the operator console's monitoring against one local cloud that lives for the whole run.
 * initTestCase fills it and signs the app's device in as the operator; the slots then go through
 * MonitoringService or a page's view-model and check results against fixture constants or straight
 * against the store. Qt Test runs the slots in the order they are declared, and that order
 * matters: the reading slots count untouched records, later ones resolve, delete and seed, and
 * some expect what an earlier one left behind. A slot that changes the session or borrows a record
 * puts it back before it ends.
 */
#include "console_cloud.h"

#include "core/data/app_database.h"
#include "core/providers/provider_scope.h"
#include "features/super_admin/providers/monitoring_providers.h"
#include "features/super_admin/screens/analytics_screen_model.h"
#include "features/super_admin/screens/errors_screen_model.h"
#include "features/super_admin/screens/nps_screen_model.h"
#include "features/super_admin/screens/performance_screen_model.h"
#include "features/super_admin/screens/user_costs_screen_model.h"
#include "features/super_admin/models/monitoring_formats.h"
#include "features/super_admin/services/monitoring_service.h"
#include "core/services/diagnostics/error_fingerprint.h"
#include "support/cloud_call_client.h"
#include "support/fake_clipboard.h"
#include "support/monitoring_fixture.h"
#include "support/wait_scale.h"

#include <QQmlEngine>

namespace {
namespace Fixture = OperatorFixture;
namespace Records = MonitoringFixture;

// The fake clock's start. The day counts, the ages on the pages and the clean-up's cutoff are set
// against this moment, so the expected figures do not depend on when the test runs.
const QDateTime monitorNow(QDate(2026, 12, 16), QTime(15, 0));

// Finds the first group whose newest message begins with the given text, or gives null. The
// pointer leads into the caller's list, so it is good only while that list lives and is not
// reassigned.
const GroupedError* groupOf(const QList<GroupedError>& groups, const QString& message)
{
    for (const GroupedError& group : groups) {
        if (group.latestEntry.message.startsWith(message))
            return &group;
    }
    return nullptr;
}
}

// The console's monitoring reads and writes from the client through the operator functions on
// the fixture's cloud: every figure counted on the store of record, the resolves and the
// clean-up written there, bad arguments refused with nothing written, and a demo refused
// before anything is sent.
class TestMonitoring : public QObject
{
    Q_OBJECT

    FakeClipboard m_clipboard;
    // Holds only the clock until initTestCase calls start() and startDevice(). Declared before
    // m_caller, which is built on its cloud, it is also destroyed after it.
    ConsoleCloud m_console{monitorNow};
    std::unique_ptr<CloudCallClient> m_caller;
    // No QML is loaded in it; it carries the service set into which theErrorsPage puts the fake
    // clipboard.
    QQmlEngine m_engine;

    // This and the two accessors below follow pointers that initTestCase fills, so they must not
    // be used before it.
    LocalCloud& cloud() { return *m_console.cloud; }
    AppContext& app() { return *m_console.device->context; }
    const MonitoringService& service() { return app().services().get<const MonitoringService>(); }

    // Reads the store directly, past the service under test. A missing document gives an empty
    // map, so reading "resolved" from it yields false just as for an unresolved entry.
    QVariantMap stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud().store()->getDocument(path));
        return document ? document->data : QVariantMap();
    }

    // No filter is set, so the whole collection is counted, whatever the age or state of its
    // documents.
    qint64 countOf(const QString& collection)
    {
        QuerySpec spec;
        spec.path = collection;
        return awaitTask(cloud().store()->count(spec));
    }

    // Calls a function by name with raw data under a sign-in of its own, apart from the device's
    // session. Arguments the client's typed methods could not express reach the cloud this way.
    CloudCallClient::Reply callAsOperator(const QString& name, const QJsonObject& data)
    {
        const CloudCallClient::SignedIn user = *m_caller->signIn(Fixture::deploymentOperator, Fixture::password);
        return m_caller->call(name, data, user.idToken);
    }

private slots:
    // The order is fixed: start() creates the cloud, the records and the caller need it, and the
    // device takes its address from it. Signing in comes last, once the device has its app
    // context.
    void initTestCase()
    {
        m_console.start();
        Records::fill(cloud(), m_console.clock.now());
        m_caller = std::make_unique<CloudCallClient>(cloud());
        m_console.startDevice();
        QVERIFY(awaitTask(app().auth().signIn(Fixture::deploymentOperator, Fixture::password)));
    }

    // Groups come newest first, and only the hundred newest entries are grouped, so a group's
    // count here can be lower than what the store holds.
    void theNewestHundredEntriesInGroups()
    {
        const QList<GroupedError> groups = awaitTask(service().getGroupedErrors());
        QCOMPARE(groups.size(), 4);
        QCOMPARE(groups.at(0).latestEntry.message, Records::imageMessage);
        const GroupedError* payment = groupOf(groups, Records::paymentMessage);
        QVERIFY(payment);
        QCOMPARE(payment->count, 3);
        // Three occurrences from two users: a user who met the error twice counts once.
        QCOMPARE(payment->affectedUsers, 2);
        QVERIFY(!payment->latestEntry.resolved);
        QCOMPARE(payment->latestEntry.severity, ErrorSeverity::critical);
        QCOMPARE(payment->latestEntry.errorType, QString("StateError"));
        const GroupedError* printer = groupOf(groups, Records::printerMessage);
        // These entries carry no hash, as the next check shows, so the group's list of ids is what
        // resolving has to go by.
        QCOMPARE(printer->entryIds, QStringList({"printer_0", "printer_1"}));
        QVERIFY(!printer->latestEntry.errorHash);
        const GroupedError* bulk = groupOf(groups, "Sync retry");
        // Today's entries take their places first and the bulk fills the rest of the hundred, so
        // this count is set by the limit and not by the size of the bulk.
        QCOMPARE(bulk->count, 100 - Records::todayEntries);
        // Outside text arrives as it was written.
        QCOMPARE(groups.at(0).latestEntry.shopName, QString("<i>Cook's</i> Corner"));
        QCOMPARE(groups.at(0).latestEntry.screenWidth, 1280.0);
    }

    // Counted per day, every entry of the month shows.
    void everyEntryOfTheMonthIsCounted()
    {
        const QList<DailyErrorCount> days = awaitTask(service().getDailyErrorCounts());
        // Today and the thirty days before it, 16 November to 16 December, which makes 31.
        QCOMPARE(days.size(), 31);
        qint64 total = 0;
        for (const DailyErrorCount& day : days)
            total += day.count;
        // The extra one is the lone entry on the oldest day, checked in the next line. Unlike the
        // groups, this sum is not held to a hundred entries.
        QCOMPARE(total, Records::bulkEntries + Records::todayEntries + 1);
        QCOMPARE(days.first().count, 1);
        // Days run from oldest to newest, and each is marked by its local midnight.
        QCOMPARE(days.first().day, monitorNow.date().addDays(-30).startOfDay());
        QCOMPARE(days.last().day, monitorNow.date().startOfDay());
        QCOMPARE(days.last().count, Records::bulkOn(0) + Records::todayEntries);
        // bulkOn takes an age in days: position 1 in the list is 17 November, 29 days back.
        QCOMPARE(days.at(1).count, Records::bulkOn(29));
    }

    void healthAndPerformance()
    {
        const QVariantMap health = awaitTask(service().getHealthSummary());
        QCOMPARE(health.value("status").toString(), QString("unhealthy"));
        QCOMPARE(health.value("uptimeHours").toLongLong(), 24);
        // The same sum as for the last day in the daily counts: the fixture's entries from the
        // past 24 hours are those of today.
        QCOMPARE(health.value("recentErrorCount").toLongLong(), Records::bulkOn(0) + Records::todayEntries);
        QCOMPARE(health.value("sessionsLast24h").toLongLong(), 4);

        const QVariantMap crashFree = awaitTask(service().getCrashFreeStats());
        // Half of four users, so two of them had a crash.
        QCOMPARE(crashFree.value("crashFreePercent").toDouble(), 50.0);
        QCOMPARE(crashFree.value("totalUsers").toLongLong(), 4);

        const QVariantMap screens = awaitTask(service().getScreenPerformanceSummary());
        QCOMPARE(screens.value("screens").toMap().value("BillingScreen").toLongLong(), 700);
        QCOMPARE(screens.value("avgLoadTime").toLongLong(), 506);
        QCOMPARE(screens.value("totalMeasurements").toLongLong(), 3);

        const QVariantMap network = awaitTask(service().getNetworkHealthSummary());
        QCOMPARE(network.value("operations").toList().size(), 3);
        QCOMPARE(network.value("totalRequests").toLongLong(), 3);
        // Two successes in three requests are 66.67 percent, rounded to 67; cutting off the
        // decimals would give 66.
        QCOMPARE(network.value("successRate").toLongLong(), 67);
        QCOMPARE(network.value("avgLatency").toLongLong(), 163);
    }

    void theUsageSummary()
    {
        const QVariantMap summary = awaitTask(service().getUsageSummary());
        // Counts usage records, not accounts: an account without a record is missing here until
        // seeding gives it one.
        QCOMPARE(summary.value("totalUsers").toLongLong(), 2);
        QCOMPARE(summary.value("adminUsers").toLongLong(), 1);
        const QVariantList users = summary.value("users").toList();
        QCOMPARE(users.first().value<UserUsage>().userId, QString("store_01"));
        // 1024 × 1024 × 1024 bytes, which the costs page later shows as "1.0 GB".
        QCOMPARE(users.first().value<UserUsage>().networkEgressBytes, 1073741824);
        QCOMPARE(summary.value("totalReads").toLongLong(), 250000);
    }

    // The pages' view-models on the same figures.
    void theErrorsPage()
    {
        // The host puts its clipboard among the services; here the fake.
        app().attachTo(m_engine);
        ServiceSet::of(&m_engine)->add<Clipboard>(m_clipboard);
        // The page starts loading when it is built. Its groups, health line and trend have a
        // status each, so all three are awaited before their figures are read.
        ErrorsScreenModel page(app().services());
        QTRY_COMPARE_WITH_TIMEOUT(page.status(), ScreenModel::Status::Ready, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(page.healthStatus(), ScreenModel::Status::Ready, 20000);
        // The month's trend reads every entry of it: the sanitizer's run under a full machine
        // needed more than twice the time.
        QTRY_COMPARE_WITH_TIMEOUT(page.trendStatus(), ScreenModel::Status::Ready, scaledWait(20000));
        QVERIFY(!page.healthy());
        QCOMPARE(page.healthLine(), QStringLiteral("Uptime: 24h · Errors (24h): %1").arg(Records::bulkOn(0) + Records::todayEntries));
        QCOMPARE(page.days().size(), 31);
        // Resolved groups hidden at first: the bulk one.
        QCOMPARE(page.groups().size(), 3);
        // The page keeps the service's order, so the image error is at 0 and the payment error at
        // 1.
        const QVariantMap payment = page.groups().at(1).toMap();
        QCOMPARE(payment.value("badge").toString(), QStringLiteral("×3"));
        QCOMPARE(payment.value("resolveText").toString(), QStringLiteral("Resolve All (3)"));
        QCOMPARE(payment.value("rows").toList().first().toMap().value("label").toString(), QStringLiteral("Occurrences"));
        const QVariantMap image = page.groups().at(0).toMap();
        // A single occurrence gets no badge, and its button speaks of one entry instead of
        // "Resolve All".
        QCOMPARE(image.value("badge").toString(), QString());
        QCOMPARE(image.value("resolveText").toString(), QStringLiteral("Mark Resolved"));
        QStringList labels;
        for (const QVariant& row : image.value("rows").toList())
            labels.append(row.toMap().value("label").toString());
        // The list begins with "Route" and not with "Occurrences", the row that opens the payment
        // group of three.
        QCOMPARE(labels, QStringList({"Route", "Widget", "Library", "Screen", "Connectivity", "Lifecycle", "Build", "Session", "Message"}));
        // Position 3 is the "Screen" row, which joins the entry's width and height.
        QCOMPARE(image.value("rows").toList().at(3).toMap().value("value").toString(), QStringLiteral("1280×720"));
        QCOMPARE(image.value("platform").toString(), QStringLiteral("ANDROID"));
        // Counted back from 15:00 on the fake clock, so the entry dates from 14:45.
        QCOMPARE(image.value("timeAgo").toString(), QStringLiteral("15m ago"));
        // The index refers to the groups as currently shown, so the copied text is compared with
        // the same position in shownGroups().
        page.copy(1);
        QCOMPARE(m_clipboard.copied, QStringList{page.shownGroups().at(1).latestEntry.toCopyText()});
        QVERIFY(m_clipboard.copied.first().contains(Records::paymentMessage));
        QCOMPARE(page.snackBar()->text(), QStringLiteral("Error report copied to clipboard"));
        // The platform and severity filters work together; one group passes both.
        page.choosePlatform("windows");
        page.chooseSeverity("critical");
        QCOMPARE(page.groups().size(), 1);
        // Choosing the active severity again clears it, whereas the platform filter is cleared
        // with an empty string.
        page.chooseSeverity("critical");
        QCOMPARE(page.severityFilter(), QString());
        page.choosePlatform("");
        page.toggleResolved();
        // The resolved bulk group joins the three others.
        QCOMPARE(page.groups().size(), 4);
        // With resolved entries shown, an empty list would mean there are no errors at all. While
        // they are hidden the hint is a different one, checked in thePageSaysWhatItsButtonsDid.
        QCOMPARE(page.emptyHint(), QStringLiteral("All clear!"));
    }

    // "Marked as resolved" only once the cloud took it: an entry gone under the page is not.
    void aFailedResolveSaysSo()
    {
        ErrorsScreenModel page(app().services());
        QTRY_COMPARE_WITH_TIMEOUT(page.status(), ScreenModel::Status::Ready, 20000);
        // Makes sure that index 0 is still the single image entry, the one removed below.
        QCOMPARE(page.groups().first().toMap().value("resolveText").toString(), QStringLiteral("Mark Resolved"));
        // Kept so the document can be written back at the end; the slot named resolving needs it.
        const QVariantMap kept = stored("error_logs/image_0");
        CommitRequest removed;
        // Removed after the page has loaded, so the page still offers an entry that the cloud no
        // longer has.
        removed.writes = {WriteOperation::remove("error_logs/image_0")};
        awaitTask(cloud().store()->commit(removed));
        page.resolve(0);
        QTRY_VERIFY_WITH_TIMEOUT(page.snackBar()->text().startsWith(QStringLiteral("Could not resolve: ")), 20000);
        // The document is gone, so this reads false from an empty map; it would be true if the
        // failed resolve had created the entry anew.
        QVERIFY(!stored("error_logs/image_0").value("resolved").toBool());
        CommitRequest restored;
        // Same path and same data as before, so later slots find the entry unresolved.
        restored.writes = {WriteOperation::set("error_logs/image_0", kept, {})};
        awaitTask(cloud().store()->commit(restored));
    }

    // Analytics counts what the store of record holds; Reports and Settings are not measured.
    void theAnalyticsPage()
    {
        AnalyticsScreenModel page(app().services());
        QTRY_COMPARE_WITH_TIMEOUT(page.featuresStatus(), ScreenModel::Status::Ready, 20000);
        QStringList unmeasured;
        // Collects only the features without a measurement, so one that lost its figures would
        // show up here as an additional line.
        for (const QVariant& row : page.features())
            if (!row.toMap().value("measured").toBool())
                unmeasured << row.toMap().value("label").toString() + ": " + row.toMap().value("share").toString();
        QCOMPARE(unmeasured, (QStringList{"Reports: Not measured", "Settings: Not measured"}));
    }

    // Refused reads (a store user's) show each page's error, never an all-clear or an empty one.
    void refusedReadsAreNeverAllClear()
    {
        // The device has one session, so the operator must leave it before the store user signs
        // in.
        awaitTask(app().auth().signOut());
        QVERIFY(awaitTask(app().auth().signIn(Fixture::storeUser, Fixture::password)));
        {
            // The inner scope destroys the page models before the session changes back, so none of
            // them is left watching when the operator returns.
            ErrorsScreenModel errors(app().services());
            QTRY_COMPARE_WITH_TIMEOUT(errors.status(), ScreenModel::Status::Failed, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(errors.healthStatus(), ScreenModel::Status::Failed, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(errors.trendStatus(), ScreenModel::Status::Failed, 20000);
            QVERIFY(!errors.errorText().isEmpty());
            PerformanceScreenModel performance(app().services());
            // Waits only for loading to end, not for a certain outcome, because the cards are
            // judged by their text below.
            QTRY_VERIFY_WITH_TIMEOUT(performance.status() != ScreenModel::Status::Loading
                                         && performance.screensStatus() != ScreenModel::Status::Loading
                                         && performance.networkStatus() != ScreenModel::Status::Loading,
                                     20000);
            const QVariantMap crashFree = performance.cards().first().toMap();
            // A refused read must not look like a perfect score, so the crash-free card shows no
            // number and a neutral colour.
            QCOMPARE(crashFree.value("value").toString(), QStringLiteral("N/A"));
            QCOMPARE(crashFree.value("colour").toString(), MonitoringFormats::grey);
            QCOMPARE(performance.screensStatus(), ScreenModel::Status::Failed);
            NpsScreenModel nps(app().services());
            QTRY_COMPARE_WITH_TIMEOUT(nps.status(), ScreenModel::Status::Failed, 20000);
            UserCostsScreenModel costs(app().services());
            QTRY_COMPARE_WITH_TIMEOUT(costs.status(), ScreenModel::Status::Failed, 20000);
        }
        awaitTask(app().auth().signOut());
        // The slots after this one expect the operator to be signed in.
        QVERIFY(awaitTask(app().auth().signIn(Fixture::deploymentOperator, Fixture::password)));
    }

    void theUsageAndPerformancePages()
    {
        // The three sections load independently, so each has to be ready before its part is
        // compared. The figures are those healthAndPerformance reads from the service, now as
        // display text.
        PerformanceScreenModel performance(app().services());
        QTRY_COMPARE_WITH_TIMEOUT(performance.networkStatus(), ScreenModel::Status::Ready, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(performance.screensStatus(), ScreenModel::Status::Ready, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(performance.status(), ScreenModel::Status::Ready, 20000);
        QCOMPARE(performance.cards().at(0).toMap().value("value").toString(), QStringLiteral("50.0%"));
        QCOMPARE(performance.cards().at(1).toMap().value("value").toString(), QStringLiteral("506ms"));
        QCOMPARE(performance.screens().first().toMap().value("label").toString(), QStringLiteral("Slow!"));
        QCOMPARE(performance.operations().size(), 3);

        UserCostsScreenModel costs(app().services());
        QTRY_COMPARE_WITH_TIMEOUT(costs.status(), ScreenModel::Status::Ready, 20000);
        QCOMPARE(costs.totals().value("adminUsers").toString(), QStringLiteral("1 admin"));
        QCOMPARE(costs.users().first().toMap().value("name").toString(), QStringLiteral("store01@example.in"));
        // 1,073,741,824 bytes divided by 1024 three times is 1.0; with steps of 1000 it would read
        // 1.1.
        QCOMPARE(costs.operations().at(3).toMap().value("value").toString(), QStringLiteral("1.0 GB"));

        NpsScreenModel nps(app().services());
        QTRY_COMPARE_WITH_TIMEOUT(nps.status(), ScreenModel::Status::Ready, 20000);
        QCOMPARE(nps.responses().size(), 2);
        // A response without a usable date is kept and listed last instead of being dropped.
        QCOMPARE(nps.responses().last().toMap().value("date").toString(), QStringLiteral("Unknown date"));
    }

    void badArgumentsWriteNothing_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("status");
        QTest::newRow("resolve without an id") << "markErrorResolved" << QJsonObject{} << "INVALID_ARGUMENT";
        // A slash would make the id reach into a deeper document path, so it is refused as
        // malformed and not looked up.
        QTest::newRow("resolve with a path") << "markErrorResolved" << QJsonObject{{"id", "a/b"}} << "INVALID_ARGUMENT";
        // The id is well formed here, so the refusal comes from the lookup and has a different
        // status.
        QTest::newRow("resolve a missing entry") << "markErrorResolved" << QJsonObject{{"id", "nothing"}} << "NOT_FOUND";
        QTest::newRow("group without hash or ids") << "markErrorGroupResolved" << QJsonObject{} << "INVALID_ARGUMENT";
        QTest::newRow("group with empty ids") << "markErrorGroupResolved" << QJsonObject{{"ids", QJsonArray()}}
                                              << "INVALID_ARGUMENT";
        // The first id exists and the second is a number. The whole list has to be checked before
        // the first write, or printer_0 would be resolved by a refused call.
        QTest::newRow("group with a bad id") << "markErrorGroupResolved"
                                             << QJsonObject{{"ids", QJsonArray{"printer_0", 5}}} << "INVALID_ARGUMENT";
    }
    // Compares printer_0 before and after the call. This has to run ahead of resolving, while that
    // entry is still open, because on a resolved entry a stray write would not show.
    void badArgumentsWriteNothing()
    {
        QFETCH(QString, function);
        QFETCH(QJsonObject, data);
        QFETCH(QString, status);
        const qint64 before = stored("error_logs/printer_0").value("resolved").toBool();
        const CloudCallClient::Reply reply = callAsOperator(function, data);
        QCOMPARE(reply.errorStatus(), status);
        QCOMPARE(stored("error_logs/printer_0").value("resolved").toBool(), bool(before));
    }

    // Goes through the three ways of resolving: one entry by id, a group by its ids and a group by
    // its hash. It leaves no group open, which thePageSaysWhatItsButtonsDid relies on when it
    // expects to see only its own.
    void resolving()
    {
        // Needs image_0 in the store, which aFailedResolveSaysSo removes for a while and writes
        // back.
        awaitTask(service().markResolved("image_0"));
        QCOMPARE(stored("error_logs/image_0").value("resolved").toBool(), true);

        QList<GroupedError> groups = awaitTask(service().getGroupedErrors());
        // Without a hash, each entry by its id.
        QCOMPARE(awaitTask(service().resolveGroup(*groupOf(groups, Records::printerMessage))), 2);
        // The second id of the group, so the call did not stop after the first.
        QCOMPARE(stored("error_logs/printer_1").value("resolved").toBool(), true);
        // By the hash, the unresolved ones.
        QCOMPARE(awaitTask(service().resolveGroup(*groupOf(groups, Records::paymentMessage))), 2);
        // The group has three entries, but the call above changed two, as one was resolved
        // already. Repeating it with the same, now outdated group finds nothing left and reports
        // 0.
        QCOMPARE(awaitTask(service().resolveGroup(*groupOf(groups, Records::paymentMessage))), 0);
        // Read again, since the earlier list still holds the state from before the resolves.
        groups = awaitTask(service().getGroupedErrors());
        for (const GroupedError& group : groups)
            QVERIFY2(group.latestEntry.resolved, qPrintable(group.latestEntry.message));
    }

    void oldLogsAreDeletedInPages()
    {
        const qint64 before = countOf("error_logs");
        // The result is the number of entries removed, and the count below confirms that nothing
        // newer went with them.
        QCOMPARE(awaitTask(service().deleteOldLogs()), Records::oldEntries);
        QCOMPARE(countOf("error_logs"), before - Records::oldEntries);
        // With nothing old left the call succeeds and returns 0. The later clean-up on the page
        // starts from here and so finds exactly its own three.
        QCOMPARE(awaitTask(service().deleteOldLogs()), 0);
    }

    // The page's own words for what its filter shows and what its buttons did: a group of two
    // entries with a hash resolved at once, nothing unresolved left, and a clean-up's count.
    void thePageSaysWhatItsButtonsDid()
    {
        const QString message = QStringLiteral("Receipt printer out of paper");
        CommitRequest logged;
        // Both entries carry the fingerprint of the same message, which puts them in one group.
        // Their times are 300 and 301 seconds before now.
        for (int i = 0; i < 2; ++i)
            logged.writes.append(WriteOperation::set(
                QStringLiteral("error_logs/receipt_%1").arg(i),
                {{"message", message}, {"errorHash", errorFingerprint(message)}, {"severity", "error"}, {"platform", "web"},
                 {"resolved", false}, {"timestamp", QVariant::fromValue(Timestamp::fromDateTime(monitorNow.addSecs(-300 - i)))}},
                {}));
        // Dated 31, 32 and 33 days back, past the age at which the clean-up deletes.
        for (int i = 0; i < 3; ++i)
            logged.writes.append(WriteOperation::set(
                QStringLiteral("error_logs/stale_%1").arg(i),
                {{"message", "Stale failure"}, {"severity", "error"}, {"platform", "web"}, {"resolved", false},
                 {"timestamp", QVariant::fromValue(Timestamp::fromDateTime(monitorNow.addDays(-31 - i)))}},
                {}));
        // Written before the page is built, so its first load already sees them.
        awaitTask(cloud().store()->commit(logged));

        ErrorsScreenModel page(app().services());
        QTRY_COMPARE_WITH_TIMEOUT(page.status(), ScreenModel::Status::Ready, 20000);
        QCOMPARE(page.resolvedChipText(), QStringLiteral("Hide Resolved"));
        // Only the receipt group shows: the slot named resolving closed the earlier ones, and the
        // stale entries are not among the groups listed.
        QCOMPARE(page.groups().size(), 1);
        QCOMPARE(page.groups().first().toMap().value("resolveText").toString(), QStringLiteral("Resolve All (2)"));
        page.resolve(0);
        QTRY_COMPARE_WITH_TIMEOUT(page.snackBar()->text(), QStringLiteral("Resolved 2 errors"), 20000);
        // The resolved group leaves the list without a call to refresh, because resolved ones are
        // hidden at this point.
        QTRY_VERIFY_WITH_TIMEOUT(page.groups().isEmpty(), 20000);
        // The list is empty only through the filter, so the hint points to the hidden entries
        // instead of announcing that all is clear.
        QCOMPARE(page.emptyHint(), QStringLiteral("Try showing resolved errors"));
        page.toggleResolved();
        // The chip names the current state, not what a tap would do: "Hide Resolved" while they
        // are hidden, "Show All" while they are shown.
        QCOMPARE(page.resolvedChipText(), QStringLiteral("Show All"));
        QVERIFY(!page.groups().isEmpty());
        QVERIFY(page.groups().first().toMap().value("resolved").toBool());

        page.cleanUp();
        QTRY_COMPARE_WITH_TIMEOUT(page.snackBar()->text(), QStringLiteral("Deleted 3 old error logs"), 20000);
        // An empty map from stored() means that the document is gone.
        QVERIFY(stored("error_logs/stale_0").isEmpty());
    }

    // From the page's empty state: the cloud's usage records removed first.
    void seedingGivesEveryAccountWithoutARecordOne()
    {
        // Taken from the accounts, not from the usage records, since seeding works through the
        // accounts.
        const qint64 accounts = countOf("users");
        CommitRequest cleared;
        cleared.writes = {WriteOperation::remove("user_usage/ops")};
        awaitTask(cloud().store()->commit(cleared));
        UsageSummaryProvider& kept = app().providers().kept<UsageSummaryProvider>();
        // Brings the provider up to date after the first removal; the wait below lets this read
        // finish before the next record goes.
        kept.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!kept.isLoading(), 20000);
        CommitRequest store01;
        store01.writes = {WriteOperation::remove("user_usage/store_01")};
        awaitTask(cloud().store()->commit(store01));
        UserCostsScreenModel page(app().services());
        // The provider last read while store_01 still had its record, so the page has to read
        // again before it can be empty.
        page.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(page.status(), ScreenModel::Status::Empty, 20000);
        page.seed();
        // True as soon as seed() returns, so the wait in the next line cannot pass before the work
        // has begun.
        QVERIFY(page.seeding());
        QTRY_VERIFY_WITH_TIMEOUT(!page.seeding(), 20000);
        // Both earlier records were removed, so the number seeded equals the number of accounts.
        QCOMPARE(page.seedResult(), QStringLiteral("Seeded %1 users").arg(accounts));
        QTRY_COMPARE_WITH_TIMEOUT(page.status(), ScreenModel::Status::Ready, 20000);
        // The page lists 200 users at most: 250 accounts would show 200, while 40 would show 40.
        QCOMPARE(page.users().size(), std::min<qint64>(accounts, 200));
        const int seeded = int(accounts);
        // An account that had no usage record before gets one filled with zeros.
        const QVariantMap zero = stored("user_usage/store_02");
        QCOMPARE(zero.value("estimatedCost"), QVariant(0.0));
        QCOMPARE(zero.value("firestoreReads"), QVariant(qint64(0)));
        // Accounts that have a record are skipped, so seeding again creates nothing and keeps
        // existing figures.
        QCOMPARE(awaitTask(service().seedUserUsage()), 0);
        const QVariantMap summary = awaitTask(service().getUsageSummary());
        QCOMPARE(summary.value("totalUsers").toLongLong(), std::min<qint64>(seeded, 200));
    }

    void aDemoIsRefusedBeforeAnythingIsSent()
    {
        const qint64 before = countOf("user_usage");
        // The operator stays signed in; only the database's demo state differs from the seeding
        // that succeeded above.
        app().database().beginDemo();
        UserCostsScreenModel page(app().services());
        page.seed();
        QTRY_VERIFY_WITH_TIMEOUT(!page.seeding(), 20000);
        // Ended before the checks, because a failing check leaves the slot at once and the app
        // would stay in the demo.
        app().database().endDemo();
        // The error names the function that was refused, which shows that the seeding call itself
        // was stopped and not some other step.
        QVERIFY2(page.seedResult().startsWith("Error: ") && page.seedResult().contains("seedUserUsage"),
                 qPrintable(page.seedResult()));
        QCOMPARE(countOf("user_usage"), before);
    }
};

QTEST_MAIN(TestMonitoring)
#include "tst_monitoring.moc"
