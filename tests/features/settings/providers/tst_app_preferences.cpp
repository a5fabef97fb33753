/*
 * Follows SettingsNotifier from the preferences stored on a device, through the merge of the cloud
 * document, to the saves that go back to both. Tests build a device with chosen stored values,
 * watch the notifier, check the state it has at once, and then wait for the cloud copy or the
 * saves before judging the rest. Expected states are whole AppSettings values, so a field changed
 * by mistake fails the comparison as well. The last two tests cover a holder that outlives its
 * context and the switch into a demo and back.
 */
#include "core/services/retention/data_retention_service.h"
#include "features/settings/providers/settings_provider.h"
#include "settings_device.h"

#include <QtTest>

// The device's preferences: the local load key by key, the store's cloud copy laid over it,
// and the clean-up flag that only a confirmed retention period turns on.
namespace {

struct PreferencesDevice : SettingsDevice
{
    using SettingsDevice::SettingsDevice;

    // Keep the returned handle for as long as the state is needed: once it is let go, the notifier
    // is due for deletion.
    ProviderHandle<SettingsNotifier> settings() { return context.providers().watch<SettingsNotifier>(); }
    // The cloud copy of a holder has been merged once the settings document was read and
    // every value of it copied onto the device.
    void awaitCloudCopy(const QVariantMap& cloud = {})
    {
        // The counter shows that the document was read, not that its values have arrived, hence
        // the second wait. A QVERIFY that fails here leaves only this helper; the test function
        // runs on with the failure recorded.
        QVERIFY(QTest::qWaitFor([&] { return cloudReads >= 1; }, 5000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QVariantMap stored = store.stored();
                // An empty map passes at once, so without cloud values only the read and the short
                // wait below remain.
                for (auto it = cloud.cbegin(); it != cloud.cend(); ++it)
                    if (stored.value(it.key()) != it.value())
                        return false;
                return true;
            },
            5000));
        // The values reach the store before the notifier need be done with them; this gives its
        // remaining work a turn.
        QTest::qWait(20);
    }
};

AppSettings settingsOf(bool dark, const QString& code, int days, bool cleanup)
{
    AppSettings settings = AppSettings().withLanguage(code).withRetention(days, cleanup);
    settings.darkModeFlag = dark;
    return settings;
}

}  // namespace

// Lets AppSettings travel in a QVariant, which is how QTest keeps the "expected" column.
Q_DECLARE_METATYPE(AppSettings)

class TestAppPreferences : public QObject
{
    Q_OBJECT
private slots:
    void theLocalLoadTakesEachKeyOrItsDefault_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<AppSettings>("expected");
        QTest::newRow("nothing stored") << QVariantMap() << settingsOf(false, "en", 90, false);
        QTest::newRow("all four") << QVariantMap{{"is_dark_mode", true}, {"language", "hi"}, {"retention_days", 180},
                                                 {"auto_cleanup_enabled", true}}
                                  << settingsOf(true, "hi", 180, true);
        // QVariant could convert some of these, "yes" to true or 7 to "7", so the row pins that
        // kinds are checked and not converted: 30.5 gives the default 90, not a rounded 30 or 31.
        QTest::newRow("each of the wrong kind")
            << QVariantMap{{"is_dark_mode", "yes"}, {"language", 7}, {"retention_days", 30.5},
                           {"auto_cleanup_enabled", 1}}
            << settingsOf(false, "en", 90, false);
        QTest::newRow("only the language") << QVariantMap{{"language", "te"}} << settingsOf(false, "te", 90, false);
        QTest::newRow("an unknown code reads as English")
            << QVariantMap{{"language", "fr"}} << settingsOf(false, "en", 90, false);
        QTest::newRow("a count none of the choices stays")
            << QVariantMap{{"retention_days", 45}} << settingsOf(false, "en", 45, false);
    }
    void theLocalLoadTakesEachKeyOrItsDefault()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(AppSettings, expected);
        PreferencesDevice device(stored);
        // Must come before the notifier is first watched, since the load logs during that call. A
        // message announced here that never arrives fails the test.
        QTest::ignoreMessage(QtDebugMsg, "✅ Settings loaded instantly from local cache");
        const auto settings = device.settings();
        // Compared without waiting: the local values must be in place when watch() returns.
        QCOMPARE(settings->value(), expected);
        QCOMPARE(settings->value().locale, QLocale(expected.languageCode));
        device.awaitCloudCopy();
        QCOMPARE(settings->value(), expected);
    }

    void theCloudCopyIsLaidOverOnlyWhenItSaysSomething_data()
    {
        QTest::addColumn<QVariantMap>("cloud");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<AppSettings>("expected");
        const AppSettings local = settingsOf(false, "hi", 90, false);
        // The flag alone, without a period beside it, must not turn the clean-up on.
        QTest::newRow("only the clean-up flag") << QVariantMap{{"auto_cleanup_enabled", true}} << false << local;
        QTest::newRow("equal values")
            << QVariantMap{{"is_dark_mode", false}, {"language", "hi"}, {"retention_days", 90},
                           {"auto_cleanup_enabled", false}}
            << false << local;
        // 30.0 is a double where an integer is required. The merge is all or nothing, so the
        // language "te" from the same document is not applied either.
        QTest::newRow("a real retention count ends the merge")
            << QVariantMap{{"language", "te"}, {"retention_days", 30.0}} << false << local;
        QTest::newRow("telugu") << QVariantMap{{"language", "te"}} << true << settingsOf(false, "te", 90, false);
        QTest::newRow("the flag rides with a period")
            << QVariantMap{{"retention_days", 365}, {"auto_cleanup_enabled", true}} << true
            << settingsOf(false, "hi", 365, true);
    }
    void theCloudCopyIsLaidOverOnlyWhenItSaysSomething()
    {
        QFETCH(QVariantMap, cloud);
        QFETCH(bool, changes);
        QFETCH(AppSettings, expected);
        PreferencesDevice device({{"language", "hi"}}, cloud);
        // The log differs by row: a failure for the double, an update for a real change, and
        // nothing to announce otherwise. An absent period has no type and falls through to the
        // second test.
        if (cloud.value("retention_days").metaType().id() == QMetaType::Double)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression("^Cloud settings load failed: .*retention_days.*integer"));
        else if (changes)
            QTest::ignoreMessage(QtDebugMsg, "✅ Settings updated from cloud");
        const auto settings = device.settings();
        // Attached after the local load, so it counts only what the cloud copy causes.
        QSignalSpy changed(settings.get(), &ProviderBase::changed);
        device.awaitCloudCopy(cloud);
        QCOMPARE(settings->value(), expected);
        // An unchanged state is the same object, announced to nobody: the root is not rebuilt.
        QCOMPARE(changed.size(), changes ? 1 : 0);
        // Every value of the cloud copy is on the device now.
        QCOMPARE(device.store.stored().value("language"), cloud.value("language", "hi"));
    }

    void aConfirmedPeriodTurnsTheCleanUpOn_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << 180 << true;
        QTest::newRow("declined, period kept") << 60 << false;
    }
    void aConfirmedPeriodTurnsTheCleanUpOn()
    {
        QFETCH(int, days);
        QFETCH(bool, confirmed);
        PreferencesDevice device;
        const auto settings = device.settings();
        QCOMPARE(settings->value().autoCleanupFlag, false);
        settings->setRetentionDays(days, confirmed);
        // The state changes within the call; the saves to the device and the cloud follow later
        // and are awaited below.
        QCOMPARE(settings->value().retentionDays, days);
        QCOMPARE(settings->value().autoCleanupFlag, confirmed);
        QVERIFY(device.savedLocally("retention_days", qint64(days)));
        QVERIFY(device.savedLocally("auto_cleanup_enabled", confirmed));
        QVERIFY(device.savedToCloud("auto_cleanup_enabled", confirmed));
        // The retention service reads the flag from storage and not from the notifier, so the
        // saved value is what decides.
        QCOMPARE(RetentionSettings::read(device.context.offlineStorage()).autoCleanupEnabled, confirmed);
    }

    // A holder let go leaves its deletion to the event loop; a teardown that runs the queued
    // work without it must not have the holder read the cloud copy through a context that has
    // gone.
    void aHolderLetGoAsksNothingOfAContextThatHasGone()
    {
        // Built by hand instead of through PreferencesDevice, because the context has to go in the
        // middle of the test while the store and the cloud live on.
        FakeClock clock;
        MemoryKeyValueStore store;
        std::shared_ptr<LocalDemoDatabase> cloud = LocalDemoDatabase::create(clock);
        auto context = std::make_unique<AppContext>(AppContext::Parts{clock, store, {}, cloud});
        context->activeStore().setChosenStoreId(QStringLiteral("s1"));
        int cloudReads = 0;
        context->offlineStorage().setUsageCounters({[&cloudReads] { ++cloudReads; }, {}, {}});
        awaitTask(context->offlineStorage().initialize());
        QPointer<SettingsNotifier> holder;
        {
            const auto settings = context->providers().watch<SettingsNotifier>();
            // A QPointer does not keep the holder alive and turns null once it is deleted, so it
            // can watch the holder past the end of the handle's scope.
            holder = settings.get();
        }
        context.reset();
        // The holder must still exist here, or the check of its queued work would prove nothing.
        QVERIFY(holder);
        // Runs the queued calls but leaves the deferred deletion waiting; that one is asked for by
        // its type below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(cloudReads, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!holder);
    }

    void aDemoStartsFromTheDefaultsAndGivesTheChoicesBack()

    {
        PreferencesDevice device({{"language", "hi"}, {"retention_days", 180}});
        const auto settings = device.settings();
        QCOMPARE(settings->value().languageCode, QStringLiteral("hi"));

        device.context.database().beginDemo();
        awaitTask(device.context.offlineStorage().clearDemoData());
        // Comes last, so that the notifier reloads only when the demo database is in place and the
        // demo data is cleared. Leaving the demo keeps the same order.
        device.context.providers().advanceDemoGeneration();
        QTRY_COMPARE(settings->value(), settingsOf(false, "en", 90, false));
        // A choice made inside the demo. It must change the state but never reach the device's own
        // store, which still has to read "hi" at the end.
        settings->setLanguage("te");
        QCOMPARE(settings->value().languageCode, QStringLiteral("te"));

        device.context.database().endDemo();
        awaitTask(device.context.offlineStorage().clearDemoData());
        device.context.providers().advanceDemoGeneration();
        // The stored language and the 180 days come back through the same handle, with no trace of
        // the demo's "te".
        QTRY_COMPARE(settings->value(), settingsOf(false, "hi", 180, false));
        QCOMPARE(device.store.stored().value("language"), QVariant("hi"));
    }
};

// A core application is enough here: the tests need an event loop for timers and queued work, but
// no GUI.
QTEST_GUILESS_MAIN(TestAppPreferences)
#include "tst_app_preferences.moc"
