/*
 * Checks a settings service that keeps values on the device and mirrors them to one document under
 * the active store's path. Each test builds its own Harness, which wires the service to an
 * in-memory device store and a local engine in the cloud's place, and counts the cloud reads and
 * writes the service reports. The tests go through opening, saving, reading by type, loading from
 * the cloud, the demo and clearing. Expected log lines are announced just before the call that
 * prints them, because Qt Test fails a test whose announced message does not come.
 */
#include "core/data/offline_storage_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"

#include "core/async/delay.h"
#include "core/data/db/values.h"
#include "core/data/demo/local_demo_database.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"

#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A device store whose writes take a moment on the fake clock, so a test can act between them.
class SlowKeyValueStore final : public KeyValueStore
{
public:
    explicit SlowKeyValueStore(Clock& clock) : m_clock(clock) {}
    int writes = 0;

protected:
    QCoro::Task<QVariantMap> readAll() override { co_return QVariantMap(); }
    QCoro::Task<> writeAll(const QVariantMap&) override
    {
        // The write stays pending until someone advances the given clock, and it is counted only
        // after that, so the counter shows finished writes.
        co_await delay(10ms, m_clock);
        ++writes;
    }

private:
    // A reference only, so the clock must be declared before the store and outlive it.
    Clock& m_clock;
};

// Everything a test needs, in an order that matters: members are built from top to bottom, and the
// service at the end takes references to those above it. On destruction the service goes first.
struct Harness
{
    FakeClock clock;
    MemoryKeyValueStore device;
    std::shared_ptr<LocalDemoDatabase> cloud = LocalDemoDatabase::create(clock);
    AppDatabase database{clock, cloud};
    ActiveStoreManager activeStore{database};
    std::shared_ptr<LocalDemoDatabase> demo;
    int reads = 0;
    int writes = 0;
    OfflineStorageService service;

    // The stored values are what the device holds before it is opened. A store passed by pointer
    // takes the device's place and stays the caller's; with null the service uses the harness's
    // own device.
    explicit Harness(QVariantMap stored = {}, KeyValueStore* store = nullptr)
        : device(std::move(stored)),
          service(store ? *store : device, clock, database, activeStore)
    {
        activeStore.setChosenStoreId(QStringLiteral("s1"));
        // The callbacks capture this object, so a harness has to stay where it was built.
        service.setUsageCounters({[this] { ++reads; }, [this] { ++writes; }});
    }

    QString basePath() const { return activeStore.basePath(); }
    void chooseStore(std::optional<QString> storeId) { activeStore.setChosenStoreId(std::move(storeId)); }
    void beginDemo() { demo = database.beginDemo(); }

    // Keeps the event loop turning until the task ends, for at most five seconds. It stops the
    // whole program on a timeout or an error, because the QVERIFY macros return without a value
    // and cannot be used in a function that has to give one back.
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        TaskProbe<T> probe(std::move(task));
        if (!QTest::qWaitFor([&] { return probe.isDone(); }, 5000))
            qFatal("task did not finish");
        if (probe.hasError())
            qFatal("%s", qPrintable(probe.errorText()));
        // A task of void has no value to ask for, so this branch must not even be compiled for it.
        if constexpr (!std::is_void_v<T>)
            return probe.value();
    }

    // Reads at the path in force now, whichever engine is passed. During a demo that is the demo's
    // path, so the cloud's engine would then be looked up in the wrong place. A missing document
    // reads as an empty map.
    QVariantMap cloudSettings(const std::shared_ptr<LocalDemoDatabase>& engine)
    {
        const DocumentSnapshot snapshot = run(Database(engine).doc(basePath() + "/settings/user_settings").get());
        return snapshot.data().value_or(QVariantMap());
    }
    // Goes straight to the engine and past the service, so neither counter moves.
    void putCloudSettings(const QVariantMap& fields)
    {
        run(Database(cloud).doc(basePath() + "/settings/user_settings").set(fields));
    }
};

}

class TestOfflineStorageService : public QObject
{
    Q_OBJECT
private slots:
    void initializeOpensTheDeviceStoreOnce()
    {
        Harness h({{"language", "hi"}});
        // Until the store is opened there are no preferences, and a read gives the caller's
        // default even though the device already holds "hi".
        QCOMPARE(h.service.preferences(), nullptr);
        QCOMPARE(h.service.getSetting<QString>("language", "en"), QStringLiteral("en"));
        QTest::ignoreMessage(QtDebugMsg, "✅ OfflineStorageService initialized (Firestore-based)");
        h.run(h.service.initialize());
        h.run(h.service.initialize());   // a second line would fail the test
        QCOMPARE(h.service.preferences(), static_cast<KeyValueStore*>(&h.device));
        QCOMPARE(h.service.getSetting<QString>("language", "en"), QStringLiteral("hi"));
    }

    void aStoreOpenedElsewhereIsThePreferences()
    {
        // The sync settings open the same device store at start; its values count from then.
        Harness h({{"language", "hi"}});
        h.run(h.device.open());
        QCOMPARE(h.service.preferences(), static_cast<KeyValueStore*>(&h.device));
        QCOMPARE(h.service.getSetting<QString>("language", "en"), QStringLiteral("hi"));
        h.run(h.service.initialize());   // already open: no second line
    }

    // Texts, integers and booleans go to the device as they are, with an int widened to 64 bits,
    // and a map goes there as JSON text. Reals and lists are not put on the device by a save.
    void saveSettingStoresByKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("onDevice");   // invalid: not stored on the device
        QTest::newRow("text") << QVariant("hi") << QVariant("hi");
        QTest::newRow("integer") << QVariant::fromValue<qint64>(30) << QVariant::fromValue<qint64>(30);
        QTest::newRow("int") << QVariant(int(30)) << QVariant::fromValue<qint64>(30);
        QTest::newRow("boolean") << QVariant(true) << QVariant(true);
        // The seed is above 2147483647, the largest signed 32-bit value, so it has to be carried
        // as 64 bits and written out digit for digit.
        QTest::newRow("map as JSON text")
            << QVariant(QVariantMap{{"mode", "dark"}, {"seed", qint64(4280391411)}})
            << QVariant(R"({"mode":"dark","seed":4280391411})");
        QTest::newRow("real: cloud only") << QVariant(12.5) << QVariant();
        QTest::newRow("list: cloud only") << QVariant(QVariantList{"a", "b"}) << QVariant();
    }
    // The service is not initialized first, and the value still reaches the device, so a save does
    // not depend on an earlier call to initialize.
    void saveSettingStoresByKind()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, onDevice);
        Harness h;
        h.run(h.service.saveSetting("theme_settings", value));
        // The type is compared on its own, because Qt treats an int 30 and a 64-bit 30 as equal
        // when it compares the values.
        QCOMPARE(h.device.value("theme_settings").metaType(), onDevice.metaType());
        QCOMPARE(h.device.value("theme_settings"), onDevice);
        // The cloud gets the value in its own kind: the map stays a map there and is not the JSON
        // text kept on the device.
        QVERIFY(Values::equal(h.cloudSettings(h.cloud).value("theme_settings"), value));
        QCOMPARE(h.writes, 1);
    }

    // Saving one setting must leave the others in the shared document alone, here the language set
    // beforehand.
    void cloudMergeKeepsOtherSettings()
    {
        Harness h;
        h.putCloudSettings({{"language", "te"}});
        h.run(h.service.saveSetting("retention_days", qint64(60)));
        QCOMPARE(h.cloudSettings(h.cloud), (QVariantMap{{"language", "te"}, {"retention_days", qint64(60)}}));
    }

    // The type asked for decides how a stored value is read. Text is decoded as JSON when a
    // boolean, number or map is wanted, and handed over untouched when a text is wanted. Whatever
    // does not fit gives the caller's default.
    void getSettingByTheKindAsked()
    {
        Harness h({{"text_true", "true"}, {"text_yes", "yes"}, {"text_map", R"({"mode":"dark","n":2})"},
                   {"text_number", "42"}, {"text_real", "2.5"}, {"integer", qint64(90)},
                   {"boolean", false}, {"text_broken", "{\"mode\":"}});
        h.run(h.service.initialize());
        const OfflineStorageService& s = h.service;
        QCOMPARE(s.getSetting<bool>("text_true", false), true);            // decoded as JSON
        QCOMPARE(s.getSetting<bool>("text_yes", false), false);            // not JSON: the default
        QCOMPARE(s.getSetting<QVariantMap>("text_map", {}), (QVariantMap{{"mode", "dark"}, {"n", qint64(2)}}));
        QCOMPARE(s.getSetting<int>("text_number", 0), 42);
        QCOMPARE(s.getSetting<double>("text_real", 0.0), 2.5);
        QCOMPARE(s.getSetting<double>("text_number", 1.5), 1.5);         // a whole number is no real
        QCOMPARE(s.getSetting<int>("integer", 0), 90);
        // A stored number is not turned into text: the answer is the default "x" and not "90".
        QCOMPARE(s.getSetting<QString>("integer", "x"), QStringLiteral("x"));
        QCOMPARE(s.getSetting<bool>("boolean", true), false);
        // The text breaks off in the middle of an object, so decoding fails and the default map
        // comes back.
        QCOMPARE(s.getSetting<QVariantMap>("text_broken", {{"d", 1}}), (QVariantMap{{"d", 1}}));
        QCOMPARE(s.getSetting<QString>("text_map", ""), QStringLiteral(R"({"mode":"dark","n":2})"));
        QCOMPARE(s.getSetting<QVariant>("text_true", QVariant()), QVariant("true"));   // any kind: as stored
        // These last two keys were not stored at all, so their defaults come back.
        QCOMPARE(s.getSetting<int>("retention_days", 90), 90);
        QCOMPARE(s.getSetting<QString>("language", "en"), QStringLiteral("en"));
    }

    // Without a store there is no path to mirror to. The save still reaches the device, the cloud
    // readers answer with nothing, and neither counter moves, so no cloud call is charged.
    void withoutAStoreSettingsStayOnTheDevice()
    {
        Harness h;
        h.chooseStore(std::nullopt);
        h.run(h.service.saveSetting("language", "hi"));
        QCOMPARE(h.device.value("language"), QVariant("hi"));
        QCOMPARE(h.writes, 0);
        QCOMPARE(h.run(h.service.getSettingFromCloud<QVariantMap>("theme_settings")), std::nullopt);
        QCOMPARE(h.run(h.service.loadAllSettingsFromCloud()), QVariantMap());
        QCOMPARE(h.reads, 0);
    }

    void cloudFailuresNeverReachTheCaller()
    {
        Harness h;
        // A closed engine makes the cloud calls below fail. Each failure is logged and turned into
        // an empty answer.
        h.run(h.cloud->close());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error saving setting to cloud: .+"));
        h.run(h.service.saveSetting("language", "hi"));
        // The device copy is kept although the mirror failed, and the failed write is not counted.
        QCOMPARE(h.device.value("language"), QVariant("hi"));
        QCOMPARE(h.writes, 0);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error getting setting from cloud: .+"));
        QCOMPARE(h.run(h.service.getSettingFromCloud<QString>("language")), std::nullopt);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error loading settings from cloud: .+"));
        QCOMPARE(h.run(h.service.loadAllSettingsFromCloud()), QVariantMap());
    }

    // A missing field and a field of the wrong kind both give nothing, but only the wrong kind is
    // logged. All three lookups are counted as reads, whatever they found.
    void getSettingFromCloudIsTyped()
    {
        Harness h;
        const QVariantMap theme{{"mode", "dark"}};
        h.putCloudSettings({{"theme_settings", theme}, {"language", "te"}});
        QCOMPARE(h.run(h.service.getSettingFromCloud<QVariantMap>("theme_settings")), std::optional(theme));
        QCOMPARE(h.run(h.service.getSettingFromCloud<QVariantMap>("missing")), std::nullopt);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error getting setting from cloud: "));
        QCOMPARE(h.run(h.service.getSettingFromCloud<QVariantMap>("language")), std::nullopt);
        QCOMPARE(h.reads, 3);
        // Here "none" is an ordinary store ID whose settings document was never written, so the
        // lookup finds no document.
        h.chooseStore(QStringLiteral("none"));
        QCOMPARE(h.run(h.service.getSettingFromCloud<QVariantMap>("theme_settings")), std::nullopt);
    }

    // All eight fields are returned, but five reach the device: the list, the timestamp and the
    // null are left out. The real number is stored here, although a save would have kept it off
    // the device, and the map again becomes JSON text.
    void loadAllAppliesEachKindItKeeps()
    {
        Harness h;
        h.run(h.service.initialize());
        h.putCloudSettings({{"language", "te"}, {"retention_days", qint64(30)}, {"font_scale", 1.25},
                            {"is_dark_mode", true}, {"theme_settings", QVariantMap{{"mode", "dark"}}},
                            {"tags", QVariantList{"a"}}, {"last_export", QVariant::fromValue(Timestamp::fromMilliseconds(5))},
                            {"nothing", QVariant::fromValue(nullptr)}});
        const QVariantMap data = h.run(h.service.loadAllSettingsFromCloud());
        QCOMPARE(data.size(), 8);
        QCOMPARE(h.device.stored(), (QVariantMap{{"language", "te"}, {"retention_days", qint64(30)},
                                                 {"font_scale", 1.25}, {"is_dark_mode", true},
                                                 {"theme_settings", R"({"mode":"dark"})"}}));
        QCOMPARE(h.service.getSetting<QVariantMap>("theme_settings", {}), (QVariantMap{{"mode", "dark"}}));
        // The settings are one document, so loading eight of them costs a single read.
        QCOMPARE(h.reads, 1);
    }

    // Unlike a save, a load does not open the device store: with no initialize before it, the map
    // is returned and nothing is applied.
    void loadAllWithAnUnopenedHandleOnlyReturnsTheMap()
    {
        Harness h;
        h.putCloudSettings({{"language", "te"}});
        QCOMPARE(h.run(h.service.loadAllSettingsFromCloud()), (QVariantMap{{"language", "te"}}));
        QVERIFY(h.device.stored().isEmpty());
    }

    // The load applies the fields in key order and looks at the store again between them. The
    // switch comes while a_first is being written, so that write finishes, b_second and c_third
    // are skipped, and the caller still gets all three values.
    void storeSwitchDuringLoadStopsAtTheNextField()
    {
        // Its own clock, apart from the harness's, so that advancing it releases the device write
        // and nothing else. It is declared before the store that refers to it.
        FakeClock slowClock;
        SlowKeyValueStore slow(slowClock);
        Harness h({}, &slow);
        h.putCloudSettings({{"a_first", "1"}, {"b_second", "2"}, {"c_third", "3"}});
        // Started before the load, because a load on an unopened store would write nothing to the
        // device.
        TaskProbe<void> opening(h.service.initialize());
        TaskProbe<QVariantMap> load(h.service.loadAllSettingsFromCloud());
        QTRY_VERIFY_WITH_TIMEOUT(slowClock.pendingCalls() == 1, 5000);   // the first field is being written
        h.chooseStore(QStringLiteral("s2"));
        // One second is well past the 10 ms the pending write waits for.
        slowClock.advance(1s);
        QTRY_VERIFY_WITH_TIMEOUT(load.isDone(), 5000);
        QCOMPARE(load.value().size(), 3);
        QCOMPARE(slow.keys(), QStringList{"a_first"});
        QCOMPARE(slow.writes, 1);
    }

    // The callback tells the load whether its result is still wanted. With false the settings are
    // read and returned but not put on the device.
    void callerThatNoLongerWantsTheResultGetsItUnapplied()
    {
        Harness h;
        h.run(h.service.initialize());
        h.putCloudSettings({{"language", "te"}});
        const QVariantMap data = h.run(h.service.loadAllSettingsFromCloud([] { return false; }));
        QCOMPARE(data, (QVariantMap{{"language", "te"}}));
        QVERIFY(h.device.stored().isEmpty());
    }

    void aServiceGoneMidMirrorLeavesTheMirrorToFinish()
    {
        // The context that owns the service can be torn down while a setting is on its way.
        Harness h;
        // A second service on the harness's parts, so it can be destroyed while the device, the
        // database and the counters live on.
        auto service = std::make_unique<OfflineStorageService>(h.device, h.clock, h.database, h.activeStore);
        service->setUsageCounters({[&h] { ++h.reads; }, [&h] { ++h.writes; }, {}});
        TaskProbe<void> saved(service->saveSetting("language", "hi"));
        // The save must still be under way here; had it finished already, destroying the service
        // would test nothing.
        QVERIFY(!saved.isDone());
        service.reset();
        // The task must end by itself and without an error, and the value must reach the cloud, so
        // what remains of the save cannot lean on the destroyed service.
        QVERIFY(QTest::qWaitFor([&] { return saved.isDone(); }, 5000));
        QVERIFY(!saved.hasError());
        QCOMPARE(h.cloudSettings(h.cloud).value("language"), QVariant("hi"));
        QCOMPARE(h.writes, 0);   // counted by the service only while it is there
    }

    // In a demo the settings are held in memory and in the demo's engine, and the device stays
    // untouched even though it was opened before. A real number can be read back as well, which a
    // save outside the demo does not put on the device.
    void demoSettingsLiveInMemory()
    {
        Harness h;
        h.run(h.service.initialize());
        h.beginDemo();
        h.run(h.service.saveSetting("font_scale", 1.25));
        h.run(h.service.saveSetting("theme_settings", QVariantMap{{"mode", "dark"}}));
        QVERIFY(h.device.stored().isEmpty());
        QCOMPARE(h.service.getSetting<double>("font_scale", 1.0), 1.25);
        QCOMPARE(h.service.getSetting<QVariantMap>("theme_settings", {}), (QVariantMap{{"mode", "dark"}}));
        QCOMPARE(h.cloudSettings(h.demo).value("font_scale"), QVariant(1.25));

        // Changes the demo's document behind the service's back, so that the load has something
        // new to bring in.
        run(h, h.demo, {{"language", "hi"}});
        QCOMPARE(h.run(h.service.loadAllSettingsFromCloud()).value("language"), QVariant("hi"));
        QCOMPARE(h.service.getSetting<QString>("language", "en"), QStringLiteral("hi"));
        QVERIFY(h.device.stored().isEmpty());

        h.run(h.service.clearDemoData());
        // The demo is still running, but the values held in memory are gone, so the default is
        // returned.
        QCOMPARE(h.service.getSetting<double>("font_scale", 1.0), 1.0);
    }

    // The first rows come from the service's own list of keys, the next four are covered by its
    // prefixes, and the rest must survive.
    void clearUserLocalSettingsRemovesTheUsersKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removed");
        for (const QString& key : OfflineStorageService::userLocalKeys())
            QTest::newRow(qPrintable(key)) << key << true;
        QTest::newRow("sync_interval") << "sync_interval" << true;
        QTest::newRow("last_sync_time") << "last_sync_time" << true;
        QTest::newRow("pending_sync_count") << "pending_sync_count" << true;
        QTest::newRow("usage_reads") << "usage_reads" << true;
        QTest::newRow("local_bill_counter_") << "local_bill_counter_12345" << false;
        QTest::newRow("write_retry_queue") << "write_retry_queue" << false;
        // Begins with "pending_" but not with the cleared prefix "pending_sync", so it stays; the
        // same goes for pending_error_logs.
        QTest::newRow("pending_product_image_uploads_v1") << "pending_product_image_uploads_v1" << false;
        QTest::newRow("printer_") << "printer_paper_width" << false;
        QTest::newRow("pending_error_logs") << "pending_error_logs" << false;
        QTest::newRow("logged_in_staff_session") << "logged_in_staff_session" << false;
        QTest::newRow("app_clean_exit") << "app_clean_exit" << false;
        // The listed keys are matched whole: "languages" begins with "language" and is kept all
        // the same.
        QTest::newRow("languages (not the key)") << "languages" << false;
    }
    void clearUserLocalSettingsRemovesTheUsersKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, removed);
        Harness h({{key, "x"}, {"kept_for_sure", "y"}});
        QTest::ignoreMessage(QtDebugMsg, "✅ User-specific local settings cleared");
        h.run(h.service.clearUserLocalSettings());   // opens the handle itself
        QCOMPARE(h.device.stored().contains(key), !removed);
        QVERIFY(h.device.stored().contains("kept_for_sure"));
    }

    // Three keys go, one by its full name and two by prefix, and the device is written once for
    // all of them, not once for each key.
    void clearingWritesTheDeviceOnce()
    {
        Harness h({{"language", "hi"}, {"usage_reads", "3"}, {"sync_interval", "1"}, {"kept_for_sure", "y"}});
        QTest::ignoreMessage(QtDebugMsg, "✅ User-specific local settings cleared");
        h.run(h.service.clearUserLocalSettings());
        QCOMPARE(h.device.writes(), 1);
        QCOMPARE(h.device.stored().keys(), QStringList{"kept_for_sure"});
    }

    // The keys are spelled out because the rows of the clearing test are built from the same list:
    // a key dropped from it would drop its row as well, and no test would notice.
    void theClearedKeySetIsExact()
    {
        QCOMPARE(OfflineStorageService::userLocalKeys(),
                 (QStringList{"data_initialized", "is_dark_mode", "language", "retention_days",
                              "last_cleanup_time", "last_export_time", "auto_cleanup_enabled", "app_settings",
                              "bills_this_month", "last_reset_month", "user_id", "theme_settings",
                              "theme_is_dark", "theme_use_system", "last_route", "last_hotel_id"}));
        QCOMPARE(OfflineStorageService::userLocalKeyPrefixes(),
                 (QStringList{"usage_", "sync_", "last_sync", "pending_sync"}));
    }

private:
    // Writes fields to the engine it is given, at the path in force, without the service. During a
    // demo it can therefore reach the demo's document, where the harness's own helper writes to
    // the cloud's engine.
    static void run(Harness& h, const std::shared_ptr<LocalDemoDatabase>& engine, const QVariantMap& fields)
    {
        h.run(Database(engine).doc(h.basePath() + "/settings/user_settings").set(fields));
    }
};

QTEST_GUILESS_MAIN(TestOfflineStorageService)
#include "tst_offline_storage_service.moc"
