// Usage counters and their flush rules, the health, crash-free and network figures, the usage
// readers and the activity stamp.
#include "diagnostics_fixture.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

QVariantMap usageOf(DiagnosticsFixture& f)
{
    return f.document("user_usage/u1").value_or(QVariantMap());
}

}

class TestUsageHealth : public QObject
{
    Q_OBJECT
private slots:
    void theFirstOperationFlushesTenSecondsLater()
    {
        DiagnosticsFixture f;
        f.signIn();
        UserUsageService& usage = f.context->diagnostics().usage;
        usage.trackRead();
        f.clock.advance(9s);
        QVERIFY(usageOf(f).isEmpty());
        f.clock.advance(1s);
        QTRY_COMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
        const QVariantMap first = usageOf(f);
        QCOMPARE(first.value("email").toString(), QString("owner@example.com"));
        QCOMPARE(first.value("isAdmin").toBool(), false);
        QVERIFY(!first.contains("firestoreWrites"));
        QVERIFY(first.value("lastUpdated").canConvert<Timestamp>());

        // 49 within 30 seconds wait; the 50th flushes at once.
        for (int i = 0; i < 49; ++i)
            usage.trackWrite();
        f.clock.advance(5s);
        QTest::qWait(0);
        QVERIFY(!usageOf(f).contains("firestoreWrites"));
        usage.trackDelete();
        QTRY_COMPARE(usageOf(f).value("firestoreWrites").toLongLong(), 49);
        QCOMPARE(usageOf(f).value("firestoreDeletes").toLongLong(), 1);
        QCOMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
    }

    void uploadBytesAloneNeverFlush()
    {
        DiagnosticsFixture f;
        f.signIn();
        UserUsageService& usage = f.context->diagnostics().usage;
        usage.trackRead();
        f.clock.advance(10s);
        QTRY_COMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
        for (int i = 0; i < 60; ++i)
            usage.trackStorageUpload(1024);
        f.clock.advance(5s);
        QTest::qWait(0);
        QVERIFY(!usageOf(f).contains("storageUploadBytes"));
        f.clock.advance(30s);
        usage.trackRead();
        QTRY_COMPARE(usageOf(f).value("storageUploadBytes").toLongLong(), 60 * 1024);
        QCOMPARE(usageOf(f).value("firestoreReads").toLongLong(), 2);
    }

    void nothingIsCountedInADemoOrWithoutAUser()
    {
        DiagnosticsFixture f;
        UserUsageService& usage = f.context->diagnostics().usage;
        usage.trackRead();
        f.clock.advance(10s);
        QTest::qWait(0);
        QVERIFY(usageOf(f).isEmpty());
        f.signIn();
        f.context->database().beginDemo();
        f.clock.advance(40s);
        usage.trackWrite(60);
        QTest::qWait(0);
        f.context->database().endDemo();
        QVERIFY(usageOf(f).isEmpty());
    }

    void theStoresOperationsAreCounted()
    {
        DiagnosticsFixture f;
        f.signIn();
        f.context->activeStore().setChosenStoreId(QStringLiteral("s1"));
        awaitTask(f.context->offlineStorage().getCachedCustomerAsync(QStringLiteral("c1")));
        f.clock.advance(10s);
        QTRY_COMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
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
        DiagnosticsFixture f;
        for (int i = 0; i < starts; ++i)
            f.add("app_health", {{"timestamp", f.minutesAgo(60)}, {"startupTimeMs", qint64(100 + i)}, {"platform", "linux"}});
        for (int i = 0; i < errors; ++i)
            f.add("error_logs", {{"timestamp", f.minutesAgo(30)}, {"message", "x"}});
        f.add("app_health", {{"timestamp", f.minutesAgo(25 * 60)}});
        const QVariantMap summary = awaitTask(f.context->diagnostics().appHealth.getHealthSummary());
        QCOMPARE(summary.value("status").toString(), status);
        QCOMPARE(summary.value("errorRate").toDouble(), errorRate);
        QCOMPARE(summary.value("sessionsLast24h").toLongLong(), starts);
        QCOMPARE(summary.value("uptimeHours").toLongLong(), starts > 0 ? 24 : 0);
        if (starts > 0)
            QCOMPARE(summary.value("platformDistribution").toMap().value("linux").toLongLong(), starts);
    }

    void theStartRecordIsWrittenOnceWithAUser()
    {
        DiagnosticsFixture f;
        AppHealthService& health = f.context->diagnostics().appHealth;
        health.markAppStart();
        f.clock.advance(1500ms);
        awaitTask(health.initialize());
        QTest::qWait(0);
        QVERIFY(f.documents("app_health").isEmpty());

        DiagnosticsFixture g;
        g.signIn();
        AppHealthService& signedIn = g.context->diagnostics().appHealth;
        signedIn.markAppStart();
        g.clock.advance(1500ms);
        awaitTask(signedIn.initialize());
        awaitTask(signedIn.initialize());
        QTRY_COMPARE(g.documents("app_health").size(), 1);
        const QVariantMap record = *g.documents("app_health").first().data();
        QCOMPARE(record.value("startupTimeMs").toLongLong(), 1500);
        QCOMPARE(record.value("userId").toString(), QString("u1"));
        QCOMPARE(record.value("isOnline").toBool(), true);
    }

    void crashFreeShare()
    {
        DiagnosticsFixture f;
        QVariantMap stats = awaitTask(f.context->diagnostics().performance.getCrashFreeStats());
        QCOMPARE(stats.value("crashFreePercent").toDouble(), 100.0);
        QCOMPARE(stats.value("totalUsers").toLongLong(), 0);

        for (const char* user : {"a", "b", "c", "d", "a"})
            f.add("app_health", {{"timestamp", f.minutesAgo(5)}, {"userId", user}});
        f.add("error_logs", {{"timestamp", f.minutesAgo(5)}, {"userId", "b"}, {"severity", "critical"}});
        f.add("error_logs", {{"timestamp", f.minutesAgo(5)}, {"userId", "c"}, {"severity", "error"}});
        stats = awaitTask(f.context->diagnostics().performance.getCrashFreeStats());
        QCOMPARE(stats.value("totalUsers").toLongLong(), 4);
        QCOMPARE(stats.value("usersWithCrashes").toLongLong(), 1);
        QCOMPARE(stats.value("crashFreePercent").toDouble(), 75.0);
    }

    void networkSuccessRate()
    {
        DiagnosticsFixture f;
        f.add("network_metrics", {{"timestamp", f.minutesAgo(5)}, {"type", "read"}, {"latencyMs", qint64(100)}, {"success", true}});
        f.add("network_metrics", {{"timestamp", f.minutesAgo(5)}, {"type", "read"}, {"latencyMs", qint64(201)}, {"success", false}});
        f.add("network_metrics", {{"timestamp", f.minutesAgo(5)}, {"type", "read"}, {"latencyMs", qint64(300)}});
        const QVariantMap network = awaitTask(f.context->diagnostics().performance.getNetworkHealthSummary());
        const QVariantMap read = network.value("operations").toMap().value("read").toMap();
        QCOMPARE(read.value("successRate").toLongLong(), 67);
        QCOMPARE(read.value("avgLatency").toLongLong(), 200);
        QCOMPARE(network.value("totalRequests").toLongLong(), 3);

        DiagnosticsFixture empty;
        const QVariantMap none = awaitTask(empty.context->diagnostics().performance.getNetworkHealthSummary());
        QCOMPARE(none.value("successRate").toLongLong(), 100);
    }

    void usageWithoutAnEstimatedCostIsLeftOut()
    {
        DiagnosticsFixture f;
        awaitTask(f.db().doc("user_usage/a").set({{"estimatedCost", 2.0}, {"firestoreReads", qint64(200000)}, {"isAdmin", true}}));
        awaitTask(f.db().doc("user_usage/b").set({{"estimatedCost", 1.0}, {"firestoreWrites", qint64(100000)}}));
        awaitTask(f.db().doc("user_usage/c").set({{"firestoreReads", qint64(999)}}));
        const QList<UserUsage> users = awaitTask(f.context->diagnostics().usage.getAllUserUsage());
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.first().userId, QString("a"));
        const QVariantMap summary = awaitTask(f.context->diagnostics().usage.getUsageSummary());
        QCOMPARE(summary.value("totalUsers").toLongLong(), 2);
        QCOMPARE(summary.value("adminUsers").toLongLong(), 1);
        QCOMPARE(summary.value("totalReads").toLongLong(), 200000);
        QVERIFY(qAbs(summary.value("adminCost").toDouble() - 0.12) < 1e-9);
        QVERIFY(qAbs(summary.value("userCost").toDouble() - 0.18) < 1e-9);
    }

    // A member of another store stamps their own user document, which the rules let them write.
    void theActivityStampGoesToTheUsersOwnDocument()
    {
        DiagnosticsFixture f;
        f.signIn();
        f.context->activeStore().setChosenStoreId(QStringLiteral("s1"));
        awaitTask(f.context->diagnostics().metrics.trackActivity());
        QVERIFY(!f.document("users/s1"));
        const QVariantMap activity = f.document("users/u1")->value("activity").toMap();
        QCOMPARE(activity.value("appVersion").toString(), f.context->diagnostics().metrics.versionText());
        QVERIFY(activity.value("appVersion").toString().contains('+'));
        QCOMPARE(activity.value("platform").toString(), storedPlatformName());
        QVERIFY(activity.value("lastActiveAt").canConvert<Timestamp>());
    }

    // A demo's choice left over outside it is no choice: the user's own store is the active one.
    void theDemoStoreIsNeverStampedInTheCloud()
    {
        DiagnosticsFixture f;
        f.signIn();
        f.context->activeStore().setChosenStoreId(QString::fromLatin1(ActiveStoreManager::demoStoreId));
        awaitTask(f.context->diagnostics().metrics.trackActivity());
        QVERIFY(!f.document("users/demo_restaurant"));
        QVERIFY(f.document("users/u1")->value("activity").toMap().contains("lastActiveAt"));
    }
};

QTEST_GUILESS_MAIN(TestUsageHealth)
#include "tst_usage_health.moc"
