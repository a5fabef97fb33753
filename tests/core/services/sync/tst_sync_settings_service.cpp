/*
 * Checks how the sync settings service stores its interval, decides at start whether a sync is
 * due, and runs a sync that waits for unconfirmed cloud writes. The harness joins a device store,
 * a fake cloud link and a clock in one AppContext; cutting the link holds a write open and
 * restoring it lets the write be confirmed. Results are read from the status, the stored
 * last_sync_time and the debug lines. An expected line must be announced before the step that
 * prints it, and Qt Test fails a test whose announced line never comes.
 */
#include "app/app_context_parts.h"
#include "core/data/demo/local_demo_database.h"
#include "support/database_test_support.h"
#include "support/enum_texts.h"
#include "support/fake_clock.h"
#include "support/fake_linked_cloud.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"
#include "core/data/app_database.h"
#include "core/services/sync/sync_settings_service.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr qint64 hourMs = 3600 * 1000;

// The context is built from the other members and is declared last, so it is also destroyed first,
// while the clock, the device store and the cloud still exist.
struct SettingsHarness
{
    FakeClock clock;
    MemoryKeyValueStore device;
    std::shared_ptr<FakeLinkedCloud> cloud;
    std::unique_ptr<AppContext> context;

    // Without a cloud the context gets a null pointer, and pendingWrite() must not be called,
    // because it uses the cloud directly.
    explicit SettingsHarness(QVariantMap stored = {}, bool withCloud = true)
        : device(std::move(stored)),
          cloud(withCloud ? std::make_shared<FakeLinkedCloud>(clock) : nullptr),
          context(std::make_unique<AppContext>(AppContext::Parts{clock, device, {}, cloud}))
    {
    }

    SyncSettingsService& sync() { return context->syncSettings(); }
    qint64 nowMs() const { return clock.now().toDateTime().toMSecsSinceEpoch(); }
    // A write the server has not confirmed, for as long as the link stays cut.
    std::unique_ptr<TaskProbe<void>> pendingWrite()
    {
        // The link is cut before the write is sent; otherwise the write could be confirmed before
        // the test starts its sync.
        cloud->cut();
        return std::make_unique<TaskProbe<void>>(Database(cloud).doc("users/s1/bills/b1").set({{"total", 5}}));
    }
    // Gives queued steps a chance to run, with a second pass for what the first one queued. Tests
    // call it before checking that a sync has ended, or that it is still waiting.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

}

class TestSyncSettingsService : public QObject
{
    Q_OBJECT
private slots:
    void intervalsCarryTheirLabelsAndPeriods()
    {
        QCOMPARE(enumLabels<SyncInterval>(),
                 (QStringList{"Real-time", "Every Hour", "Daily", "Weekly", "Manual Only"}));
        QCOMPARE(syncPeriod(SyncInterval::realtime), 0ms);
        QCOMPARE(syncPeriod(SyncInterval::hourly), std::chrono::milliseconds(1h));
        QCOMPARE(syncPeriod(SyncInterval::daily), std::chrono::milliseconds(24h));
        QCOMPARE(syncPeriod(SyncInterval::weekly), std::chrono::milliseconds(7 * 24h));
        // Manual has a finite period of a year, so the period alone does not keep it from syncing.
        // The start check has to leave it out by itself, as the row for 2 years ago shows.
        QCOMPARE(syncPeriod(SyncInterval::manual), std::chrono::milliseconds(365 * 24h));
    }

    // The setting is stored as the position in the enum, so reordering the values would change
    // what devices have already stored. A position outside the enum reads as real-time.
    void storedIntervalIsReadByPosition_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<SyncInterval>("interval");
        QTest::newRow("absent") << QVariant() << SyncInterval::realtime;
        QTest::newRow("1") << QVariant(qint64(1)) << SyncInterval::hourly;
        QTest::newRow("2") << QVariant(qint64(2)) << SyncInterval::daily;
        QTest::newRow("3") << QVariant(qint64(3)) << SyncInterval::weekly;
        QTest::newRow("4") << QVariant(qint64(4)) << SyncInterval::manual;
        QTest::newRow("7 is unknown") << QVariant(qint64(7)) << SyncInterval::realtime;
        QTest::newRow("-1 is unknown") << QVariant(qint64(-1)) << SyncInterval::realtime;
    }
    void storedIntervalIsReadByPosition()
    {
        QFETCH(QVariant, stored);
        QFETCH(SyncInterval, interval);
        // The last sync is set to this very moment, so that no interval is due and initialize()
        // does not start a sync of its own.
        QVariantMap values{{"last_sync_time", FakeClock().now().toDateTime().toMSecsSinceEpoch()}};
        if (stored.isValid())
            values.insert("sync_interval", stored);
        SettingsHarness h(values);
        QCOMPARE(h.sync().getSyncInterval(), SyncInterval::realtime);   // not open yet
        awaitTask(h.sync().initialize());
        QCOMPARE(h.sync().getSyncInterval(), interval);
    }

    void setIntervalStoresItsPosition()
    {
        SettingsHarness h;
        awaitTask(h.sync().initialize());
        QTest::ignoreMessage(QtDebugMsg, "Sync interval set to: Weekly");
        awaitTask(h.sync().setSyncInterval(SyncInterval::weekly));
        QCOMPARE(h.device.stored().value("sync_interval"), QVariant(qint64(3)));
        QCOMPARE(h.sync().getSyncInterval(), SyncInterval::weekly);
    }

    void startSyncsOnlyWhenTheIntervalHasPassed_data()
    {
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("hoursAgo");   // -1: never synced
        QTest::addColumn<bool>("syncs");
        QTest::newRow("daily, 23 hours ago") << qint64(2) << qint64(23) << false;
        // Exactly one full period counts as passed, so 24 hours is due for daily and 23 is not.
        QTest::newRow("daily, 24 hours ago") << qint64(2) << qint64(24) << true;
        QTest::newRow("daily, 30 hours ago") << qint64(2) << qint64(30) << true;
        QTest::newRow("daily, never") << qint64(2) << qint64(-1) << true;
        QTest::newRow("hourly, 1 hour ago") << qint64(1) << qint64(1) << true;
        QTest::newRow("weekly, 6 days ago") << qint64(3) << qint64(6 * 24) << false;
        QTest::newRow("manual, never") << qint64(4) << qint64(-1) << false;
        QTest::newRow("manual, 2 years ago") << qint64(4) << qint64(2 * 365 * 24) << false;
        // Real-time has a period of 0, which would always be due, yet no sync is started for it
        // here.
        QTest::newRow("real-time, never") << qint64(0) << qint64(-1) << false;
    }
    void startSyncsOnlyWhenTheIntervalHasPassed()
    {
        QFETCH(qint64, interval);
        QFETCH(qint64, hoursAgo);
        QFETCH(bool, syncs);
        // A new FakeClock starts at the same instant as the harness's own. The stored times can
        // therefore be worked out before the harness exists, which it needs because it takes them
        // when it is built.
        FakeClock reference;
        const qint64 now = reference.now().toDateTime().toMSecsSinceEpoch();
        QVariantMap stored{{"sync_interval", interval}};
        if (hoursAgo >= 0)
            stored.insert("last_sync_time", now - hoursAgo * hourMs);
        SettingsHarness h(stored);
        // The lines are announced just for the rows that sync, since in the other rows they would
        // never come and the test would fail.
        if (syncs) {
            QTest::ignoreMessage(QtDebugMsg, "🔄 Starting sync...");
            QTest::ignoreMessage(QtDebugMsg, "✅ Sync completed successfully");
        }
        awaitTask(h.sync().initialize());
        // Lets a sync begun by initialize() finish before its status is read.
        h.settle();
        QCOMPARE(h.sync().status(), syncs ? SyncStatus::success : SyncStatus::idle);
        if (syncs)
            QCOMPARE(h.device.stored().value("last_sync_time"), QVariant(now));
        else if (hoursAgo >= 0)
            QCOMPARE(h.sync().lastSyncTime(), std::optional(QDateTime::fromMSecsSinceEpoch(now - hoursAgo * hourMs)));
    }

    void syncWaitsForThePendingWrites()
    {
        SettingsHarness h;
        awaitTask(h.sync().initialize());
        auto write = h.pendingWrite();
        h.clock.advance(1h);
        QTest::ignoreMessage(QtDebugMsg, "🔄 Starting sync...");
        TaskProbe<bool> sync(h.sync().syncNow());
        QCOMPARE(h.sync().status(), SyncStatus::syncing);
        // Nine seconds is still inside the ten-second limit, so the sync must be waiting and must
        // not have given up.
        h.clock.advance(9s);
        h.settle();
        QVERIFY(!sync.isDone());
        QTest::ignoreMessage(QtDebugMsg, "✅ Sync completed successfully");
        h.cloud->restore();
        QTRY_VERIFY(sync.isDone());
        QCOMPARE(sync.value(), true);
        QCOMPARE(h.sync().status(), SyncStatus::success);
        // The stored time is that of the end of the sync: one hour and nine seconds after the
        // clock's start, not the one hour at which syncNow() was called.
        QCOMPARE(h.device.stored().value("last_sync_time"), QVariant(h.nowMs()));
        QCOMPARE(h.sync().lastSyncTime(), std::optional(h.clock.now().toDateTime()));
    }

    void oneSyncAtATime()
    {
        SettingsHarness h;
        auto write = h.pendingWrite();
        QTest::ignoreMessage(QtDebugMsg, "🔄 Starting sync...");
        TaskProbe<bool> first(h.sync().syncNow());
        // A call during a running sync is turned away at once with false; it neither waits nor
        // queues. The status stays `syncing`, so false here does not mean that the sync failed.
        TaskProbe<bool> second(h.sync().syncNow());
        QVERIFY(second.isDone());
        QCOMPARE(second.value(), false);
        QCOMPARE(h.sync().status(), SyncStatus::syncing);
        QTest::ignoreMessage(QtDebugMsg, "✅ Sync completed successfully");
        h.cloud->restore();
        QTRY_VERIFY(first.isDone());
        QCOMPARE(first.value(), true);
        // Each announcement covers one printed line, so the second sync needs its own.
        QTest::ignoreMessage(QtDebugMsg, "🔄 Starting sync...");
        QTest::ignoreMessage(QtDebugMsg, "✅ Sync completed successfully");
        QCOMPARE(awaitTask(h.sync().syncNow()), true);   // the guard is released
    }

    void aSyncThatRunsOutOfTimeReportsThatItDidNotFinish()
    {
        // A success from two days earlier, there to show that a failed sync leaves the old time
        // standing. No interval is stored, which reads as real-time, so initialize() starts no
        // sync.
        const qint64 earlier = 1767225600000 - 48 * hourMs;
        SettingsHarness h({{"last_sync_time", earlier}});
        awaitTask(h.sync().initialize());
        auto write = h.pendingWrite();
        QTest::ignoreMessage(QtDebugMsg, "🔄 Starting sync...");
        TaskProbe<bool> sync(h.sync().syncNow());
        // The limit is exactly 10,000 ms: after 9,999 the sync is still waiting, and one more
        // millisecond ends it with false.
        h.clock.advance(9999ms);
        h.settle();
        QVERIFY(!sync.isDone());
        QTest::ignoreMessage(QtDebugMsg, "❌ Sync failed: TimeoutException after 0:00:10.000000: Future not completed");
        h.clock.advance(1ms);
        QTRY_VERIFY(sync.isDone());
        QCOMPARE(sync.value(), false);
        QCOMPARE(h.sync().status(), SyncStatus::error);
        QCOMPARE(h.device.stored().value("last_sync_time"), QVariant(earlier));
        QCOMPARE(h.sync().lastSyncTime(), std::optional(QDateTime::fromMSecsSinceEpoch(earlier)));
        QCOMPARE(h.cloud->pendingWrites(), 1);   // the write itself is still queued
        h.cloud->restore();                      // and is confirmed before the cloud goes
        QTRY_VERIFY(write->isDone());
    }

    void aFailedSyncIsAnError_data()
    {
        QTest::addColumn<bool>("withCloud");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("line");
        QTest::newRow("no cloud client") << false << false << "❌ Sync failed: No cloud database is set up.";
        // The cloud works in this row and just the device refuses the write, so a sync whose time
        // cannot be stored counts as failed as a whole.
        QTest::newRow("the time cannot be stored") << true << true << "❌ Sync failed: disk full";
    }
    void aFailedSyncIsAnError()
    {
        QFETCH(bool, withCloud);
        QFETCH(bool, diskFull);
        QFETCH(QString, line);
        SettingsHarness h({}, withCloud);
        h.device.setFailWrites(diskFull);
        QTest::ignoreMessage(QtDebugMsg, "🔄 Starting sync...");
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
        QCOMPARE(awaitTask(h.sync().syncNow()), false);
        QCOMPARE(h.sync().status(), SyncStatus::error);
        // The time in memory does not run ahead of the device: after a failure there is still no
        // last sync.
        QCOMPARE(h.sync().lastSyncTime(), std::nullopt);
    }

    void aDemoSyncWaitsOnTheDemoDatabase()
    {
        SettingsHarness h({}, false);
        // There is no cloud here, and without the demo the same harness fails, as the "no cloud
        // client" row shows. Success therefore means that the sync waited on the demo database.
        h.context->database().beginDemo();
        QTest::ignoreMessage(QtDebugMsg, "🔄 Starting sync...");
        QTest::ignoreMessage(QtDebugMsg, "✅ Sync completed successfully");
        QCOMPARE(awaitTask(h.sync().syncNow()), true);
    }

    void persistenceTurnsOnTheCloudCache()
    {
        SettingsHarness h;
        QTest::ignoreMessage(QtDebugMsg, "✅ Firebase offline mode enabled with 100 MB cache");
        awaitTask(h.sync().initializeFirestorePersistence());
        QCOMPARE(h.cloud->settingsApplied, 1);
        QVERIFY(h.cloud->lastSettings.persistenceEnabled);
        // 100 MB counted in binary units: 100 * 1024 * 1024 = 104,857,600 bytes.
        QCOMPARE(h.cloud->lastSettings.cacheSizeBytes, qint64(104857600));
    }

    void persistenceFailuresArePrintedOnly()
    {
        SettingsHarness h({}, false);
        QTest::ignoreMessage(QtDebugMsg, "⚠️ Firestore persistence setup: No cloud database is set up.");
        // The missing cloud must not come out of this call as an exception, which would fail the
        // test; the printed line is the only sign of it.
        awaitTask(h.sync().initializeFirestorePersistence());
    }

    void initFailuresArePrinted()
    {
        class UnreadableStore final : public KeyValueStore
        {
        protected:
            // The unreachable co_return makes this a coroutine, so the exception appears when the
            // read is awaited and not at the call.
            QCoro::Task<QVariantMap> readAll() override { throw std::runtime_error("unreadable"); co_return {}; }
            QCoro::Task<> writeAll(const QVariantMap&) override { co_return; }
        };
        FakeClock clock;
        UnreadableStore device;
        AppContext context({clock, device, {}});
        QTest::ignoreMessage(QtDebugMsg, "❌ SyncSettingsService init error: unreadable");
        awaitTask(context.syncSettings().initialize());
        // After a failed read the service stays usable and keeps the default interval.
        QCOMPARE(context.syncSettings().getSyncInterval(), SyncInterval::realtime);
    }
};

// Runs the tests with a QCoreApplication, which gives them an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestSyncSettingsService)
#include "tst_sync_settings_service.moc"
