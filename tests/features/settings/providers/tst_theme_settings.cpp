/*
 * Tests how theme settings are loaded, changed, saved and turned into colours, fonts and text
 * sizes. A notifier starts from the JSON text on the device, or from the defaults, and three
 * seconds later reads the cloud copy and applies it if it differs. Setters change the value at
 * once and save afterwards to the device and the cloud, so tests compare value() directly but wait
 * for the stored keys. Time comes from a clock the test advances by hand, while short real waits
 * let queued work run. The later tests call buildTheme directly, without a device.
 */
#include "core/design/app_colors.h"
#include "features/settings/providers/theme_provider.h"
#include "settings_device.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

QString json(const QVariantMap& map)
{
    // Both map types keep their keys sorted, so equal maps give identical text and a stored copy
    // can be compared as a string.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// Colour, scale and dark mode differ from the defaults; the family and the system flag equal them.
const QVariantMap darkLarge{{"primaryColorHex", "#3B82F6"}, {"fontFamily", "Inter"}, {"fontSizeScale", 1.2},
                            {"useDarkMode", true}, {"useSystemTheme", false}};

// The inherited constructors take the settings on the device first and the cloud's settings
// second.
struct ThemeDevice : SettingsDevice
{
    using SettingsDevice::SettingsDevice;

    // Keep the returned handle while the notifier is needed: once the last holder goes, its
    // pending cloud load is dropped and the notifier is deleted later.
    ProviderHandle<ThemeSettingsNotifier> theme() { return context.providers().watch<ThemeSettingsNotifier>(); }
    QVariantMap savedTheme() const
    {
        // A missing or unparsable text gives an empty map, which never equals a full saved theme.
        return QJsonDocument::fromJson(store.stored().value("theme_settings").toString().toUtf8()).toVariant().toMap();
    }
};

ThemeSettingsModel model(const QVariantMap& map)
{
    // Keys left out take their defaults, so a test can name just the fields it cares about; the
    // map must be one that parses.
    return ThemeSettingsModel::fromJson(map).value();
}

}

class TestThemeSettings : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTheDefaultTheme()
    {
        ThemeDevice device;
        const auto theme = device.theme();
        QCOMPARE(theme->value(), ThemeSettingsModel());
        // The literals pin the defaults themselves; the comparison above would hold for whatever
        // defaults the model had.
        QCOMPARE(theme->value().primaryColorHex, QStringLiteral("#10B981"));
        QCOMPARE(theme->value().fontFamily, QStringLiteral("Inter"));
        QCOMPARE(theme->value().fontSizeScale, 1.0);
        QCOMPARE(theme->value().useDarkMode, false);
        QCOMPARE(theme->value().useSystemTheme, false);
        QCOMPARE(device.context.colors().primary(), QColor("#10B981"));
        QCOMPARE(device.store.writes(), 0);
    }

    void theDeviceCopyIsThereAtTheFirstRead()
    {
        ThemeDevice device({{"theme_settings", json(darkLarge)}});
        // An expected message that never arrives fails the test, so this also proves the device
        // copy was used. It has to be registered before the first read, which prints it.
        QTest::ignoreMessage(QtDebugMsg, "✅ Theme settings loaded instantly from local cache (JSON)");
        const auto theme = device.theme();
        QCOMPARE(theme->value(), model(darkLarge));
        QCOMPARE(device.context.colors().primary(), QColor("#3B82F6"));
        // Loading writes nothing back.
        QCOMPARE(device.store.writes(), 0);
    }

    void anUnreadableDeviceCopyKeepsTheDefaults()
    {
        // One field of the wrong type rejects the whole copy: the valid dark flag is dropped too,
        // and the result is the plain default model.
        ThemeDevice device({{"theme_settings", json({{"fontSizeScale", "large"}, {"useDarkMode", true}})}});
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error loading theme from local cache: .*fontSizeScale"));
        QCOMPARE(device.theme()->value(), ThemeSettingsModel());
    }

    void theCloudCopyComesThreeSecondsLater_data()
    {
        QTest::addColumn<QVariantMap>("local");
        QTest::addColumn<QVariantMap>("cloud");
        QTest::addColumn<bool>("applied");
        QTest::newRow("differs") << QVariantMap() << darkLarge << true;
        QTest::newRow("same as the device") << darkLarge << darkLarge << false;
        // With nothing stored here the value is already the default, so an equal cloud copy causes
        // neither a change nor a write.
        QTest::newRow("defaults in the cloud, none here") << QVariantMap() << ThemeSettingsModel().toJson() << false;
        // The cloud copy replaces the theme and is not merged into it: the colour goes from
        // #3B82F6 to #10B981 and the scale from 1.2 to 1.0, while dark stays on.
        QTest::newRow("missing keys take the defaults") << darkLarge << QVariantMap{{"useDarkMode", true}} << true;
    }
    void theCloudCopyComesThreeSecondsLater()
    {
        QFETCH(QVariantMap, local);
        QFETCH(QVariantMap, cloud);
        QFETCH(bool, applied);
        QVariantMap stored;
        // An empty row means that the key is absent, not that an empty map is stored.
        if (!local.isEmpty())
            stored.insert("theme_settings", json(local));
        ThemeDevice device(stored, {{"theme_settings", cloud}});
        const auto theme = device.theme();
        const ThemeSettingsModel before = theme->value();
        const int writes = device.store.writes();

        // One millisecond short of the delay. The real wait after it gives a load that started too
        // early the chance to show up in the count.
        device.clock.advance(2999ms);
        QTest::qWait(20);
        QCOMPARE(device.cloudReads, 0);
        QCOMPARE(theme->value(), before);

        device.clock.advance(1ms);
        // The read is counted before its result is necessarily applied, so the applied case waits
        // again for the value.
        QVERIFY(QTest::qWaitFor([&] { return device.cloudReads == 1; }, 5000));
        if (applied) {
            QVERIFY(QTest::qWaitFor([&] { return theme->value() == model(cloud); }, 5000));
            QCOMPARE(device.context.colors().primary(), model(cloud).primaryColor());
            // The applied copy is saved like any change.
            QVERIFY(device.savedLocally("theme_use_system", false));
            QCOMPARE(device.savedTheme(), model(cloud).toJson());
        } else {
            // There is no event to wait for when nothing should happen, so a short pause stands in
            // before checking that no write followed.
            QTest::qWait(50);
            QCOMPARE(theme->value(), before);
            QCOMPARE(device.store.writes(), writes);
        }
    }

    void aHolderGoneWithinThreeSecondsNeverReadsTheCloud()
    {
        ThemeDevice device({}, {{"theme_settings", darkLarge}});
        {
            const auto theme = device.theme();
            // Two seconds with the holder and five without pass the three second mark, so a load
            // that was still scheduled would have fired.
            device.clock.advance(2s);
        }
        QTest::qWait(10);   // the holder is deleted later
        device.clock.advance(5s);
        QTest::qWait(50);
        QCOMPARE(device.cloudReads, 0);
        QCOMPARE(device.store.writes(), 0);
    }

    // The wait for the cloud copy goes with its holder: nothing is left on the clock for a
    // wake-up that would never come once the clock goes.
    void aHolderGoneLeavesNothingWaitingOnTheClock()
    {
        ThemeDevice device({}, {{"theme_settings", darkLarge}});
        // Other parts of the context may have calls on the clock, so the test counts from a
        // baseline.
        const int before = device.clock.pendingCalls();
        {
            const auto theme = device.theme();
            QCOMPARE(device.clock.pendingCalls(), before + 1);
        }
        // The call goes when the holder is deleted, which happens from the event loop and not at
        // the closing brace, hence the retrying comparison.
        QTRY_COMPARE(device.clock.pendingCalls(), before);
    }

    void aChangeIsSavedUnderTheThreeKeys()
    {
        ThemeDevice device;
        const auto theme = device.theme();
        // Setting dark mode turns following the system off again, so the pair ends with dark true
        // and system false. Both changes start a save, and the later one has to win in the store.
        theme->setUseSystemTheme(true);
        theme->setDarkMode(true);
        QVERIFY(device.savedLocally("theme_is_dark", true));
        QVERIFY(device.savedLocally("theme_use_system", false));
        ThemeSettingsModel expected;
        expected.useDarkMode = true;
        QCOMPARE(theme->value(), expected);
        QCOMPARE(device.savedTheme(), expected.toJson());
        // Locally a JSON text; in the store's settings document a map beside the two flags.
        QCOMPARE(device.store.stored().value("theme_settings").metaType(), QMetaType::fromType<QString>());
        QVERIFY(device.savedToCloud("theme_use_system", false));
        QCOMPARE(device.cloudSettings().value("theme_settings").toMap(), expected.toJson());
        QCOMPARE(device.cloudSettings().value("theme_is_dark"), QVariant(true));
        // The map lists its keys in sorted order; the exact list also shows that no other key was
        // written.
        QCOMPARE(device.store.stored().keys(), (QStringList{"theme_is_dark", "theme_settings", "theme_use_system"}));
    }

    void setters_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariantMap>("start");
        QTest::addColumn<QVariantMap>("expected");
        // Each change is written as a setter name and its argument around a colon. The colour
        // keeps its missing # and lower case in the settings; only building the theme interprets
        // it.
        QTest::newRow("colour, taken as given") << "color:3b82f6" << QVariantMap() << QVariantMap{{"primaryColorHex", "3b82f6"}};
        QTest::newRow("family, not checked") << "family:Lato" << QVariantMap() << QVariantMap{{"fontFamily", "Lato"}};
        QTest::newRow("dark stops following the system") << "dark:1" << QVariantMap{{"useSystemTheme", true}}
                                                         << QVariantMap{{"useDarkMode", true}, {"useSystemTheme", false}};
        QTest::newRow("light") << "dark:0" << QVariantMap{{"useDarkMode", true}} << QVariantMap{{"useDarkMode", false}};
        // Following the system leaves the dark flag alone, so switching it off in the next row
        // brings the earlier choice back.
        QTest::newRow("following keeps the dark choice") << "system:1" << QVariantMap{{"useDarkMode", true}}
                                                         << QVariantMap{{"useDarkMode", true}, {"useSystemTheme", true}};
        QTest::newRow("stopping returns to it") << "system:0" << QVariantMap{{"useDarkMode", true}, {"useSystemTheme", true}}
                                                << QVariantMap{{"useDarkMode", true}, {"useSystemTheme", false}};
    }
    void setters()
    {
        QFETCH(QString, change);
        QFETCH(QVariantMap, start);
        QFETCH(QVariantMap, expected);
        // An empty start leaves the device without a stored theme, which is the first-run case.
        ThemeDevice device(start.isEmpty() ? QVariantMap() : QVariantMap{{"theme_settings", json(start)}});
        const auto theme = device.theme();
        const QString what = change.section(':', 0, 0);
        // Takes everything after the first colon: "color:3b82f6" gives "color" above and "3b82f6"
        // here.
        const QString argument = change.section(':', 1);
        if (what == "color")
            theme->setPrimaryColor(argument);
        else if (what == "family")
            theme->setFontFamily(argument);
        else if (what == "dark")
            theme->setDarkMode(argument == "1");
        else
            theme->setUseSystemTheme(argument == "1");
        // No wait is needed: the setter has changed the value, and the colours that follow it, by
        // the time it returns.
        QCOMPARE(theme->value(), model(expected));
        QCOMPARE(device.context.colors().primary(), model(expected).primaryColor());
        QVERIFY(device.savedLocally("theme_use_system", model(expected).useSystemTheme));
        QCOMPARE(device.savedTheme(), model(expected).toJson());
    }

    void fontSizeScaleIsClamped_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("stored");
        // The allowed range is 0.8 to 1.4 with both ends included. A request outside it is moved
        // to the nearest end and not refused, so 1.41 becomes 1.4 and 0.0 becomes 0.8.
        QTest::newRow("far above") << 2.0 << 1.4;
        QTest::newRow("just above") << 1.41 << 1.4;
        QTest::newRow("top") << 1.4 << 1.4;
        QTest::newRow("inside") << 1.15 << 1.15;
        QTest::newRow("bottom") << 0.8 << 0.8;
        QTest::newRow("below") << 0.5 << 0.8;
        QTest::newRow("zero") << 0.0 << 0.8;
    }
    void fontSizeScaleIsClamped()
    {
        QFETCH(double, asked);
        QFETCH(double, stored);
        ThemeDevice device;
        const auto theme = device.theme();
        theme->setFontSizeScale(asked);
        QCOMPARE(theme->value().fontSizeScale, stored);
        QVERIFY(device.savedLocally("theme_use_system", false));
        // The clamped number is what gets saved, not the one asked for. A missing key would read
        // as 0.0, which no row expects.
        QCOMPARE(device.savedTheme().value("fontSizeScale").toDouble(), stored);
    }

    void resetToDefaultsSavesTheDefaults()
    {
        ThemeDevice device({{"theme_settings", json(darkLarge)}});
        const auto theme = device.theme();
        // This reset is a change like any other: the defaults are written to the device and the
        // cloud, replacing the stored theme. resetToDefault, one letter shorter, changes the value
        // alone.
        theme->resetToDefaults();
        QCOMPARE(theme->value(), ThemeSettingsModel());
        QCOMPARE(device.context.colors().primary(), QColor("#10B981"));
        QVERIFY(device.savedLocally("theme_is_dark", false));
        QCOMPARE(device.savedTheme(), ThemeSettingsModel().toJson());
        QVERIFY(device.savedToCloud("theme_is_dark", false));
    }

    void resetToDefaultWritesNothing()
    {
        ThemeDevice device({{"theme_settings", json(darkLarge)}});
        const auto theme = device.theme();
        theme->resetToDefault();
        QCOMPARE(theme->value(), ThemeSettingsModel());
        QCOMPARE(device.context.colors().primary(), QColor("#10B981"));
        QTest::qWait(50);
        QCOMPARE(device.store.writes(), 0);
        // The stored text is untouched, so a later load from this device would bring the dark
        // theme back.
        QCOMPARE(device.store.stored().value("theme_settings"), QVariant(json(darkLarge)));
        QCOMPARE(device.cloudSettings(), QVariantMap());
    }

    void aDemoStartsWithTheDefaultThemeAndLeavingBringsTheUsersBack()
    {
        ThemeDevice device;
        const auto theme = device.theme();
        theme->setDarkMode(true);
        QVERIFY(device.savedLocally("theme_use_system", false));

        // The database switches to the demo before the generation advances, because advancing
        // makes the notifier load again and it must find the demo's settings then.
        device.context.database().beginDemo();
        device.context.providers().advanceDemoGeneration();
        QCOMPARE(theme->value(), ThemeSettingsModel());
        // A change in the demo stays in the demo.
        theme->setFontSizeScale(1.3);
        QTest::qWait(50);
        // The saved copy is still the one from setDarkMode, whose scale was 1.0; the demo's 1.3
        // must not reach it.
        QCOMPARE(device.savedTheme().value("fontSizeScale").toDouble(), 1.0);

        device.context.database().endDemo();
        device.context.providers().advanceDemoGeneration();
        // The same handle shows the user's theme again, loaded anew from the device copy: dark
        // from before the demo, scale without the demo's change.
        QCOMPARE(theme->value().useDarkMode, true);
        QCOMPARE(theme->value().fontSizeScale, 1.0);
    }

    void signingInLoadsAgain()
    {
        ThemeDevice device;
        const auto theme = device.theme();
        // Another device changed the theme on this one's store behind the holder's back.
        awaitTask(device.store.setString("theme_settings", json(darkLarge)));
        // Writing to the store does not notify the notifier; it notices the new text when the user
        // id changes and makes it load again.
        QCOMPARE(theme->value(), ThemeSettingsModel());
        device.context.providers().setUserId("owner-1");
        QCOMPARE(theme->value(), model(darkLarge));
        QCOMPARE(device.context.colors().primary(), QColor("#3B82F6"));
    }

    void aRebuiltHolderDropsTheOldCloudLoad()
    {
        ThemeDevice device({}, {{"theme_settings", darkLarge}});
        const auto theme = device.theme();
        // The first load is due at 3 s. Rebuilding at 2 s starts the delay afresh, so the new load
        // is due at 5 s: nothing is read at 3 s, and one read follows at 5 s.
        device.clock.advance(2s);
        device.context.providers().advanceDemoGeneration();
        // The first holder's load was due now; only the new one's, a second later, reads.
        device.clock.advance(1s);
        QTest::qWait(50);
        QCOMPARE(device.cloudReads, 0);
        device.clock.advance(2s);
        QVERIFY(QTest::qWaitFor([&] { return theme->value() == model(darkLarge); }, 5000));
        // A count of one shows that the first load was cancelled, not merely late.
        QCOMPARE(device.cloudReads, 1);
    }

    void themeMode_data()
    {
        QTest::addColumn<bool>("useSystemTheme");
        QTest::addColumn<bool>("useDarkMode");
        QTest::addColumn<int>("mode");
        QTest::newRow("light") << false << false << int(ThemeMode::light);
        QTest::newRow("dark") << false << true << int(ThemeMode::dark);
        // Following the system outranks the dark flag, whichever way that flag is set.
        QTest::newRow("system over light") << true << false << int(ThemeMode::system);
        QTest::newRow("system over dark") << true << true << int(ThemeMode::system);
    }
    void themeMode()
    {
        QFETCH(bool, useSystemTheme);
        QFETCH(bool, useDarkMode);
        QFETCH(int, mode);
        ThemeDevice device({{"theme_settings", json({{"useSystemTheme", useSystemTheme}, {"useDarkMode", useDarkMode}})}});
        const auto provider = device.context.providers().watch<UserThemeModeProvider>();
        QCOMPARE(int(provider->value()), mode);
        // It follows the settings.
        device.theme()->setDarkMode(!useDarkMode);
        // Setting dark mode also stops following the system, so the rows that began as system end
        // as light or dark too. With both flags true, setDarkMode(false) gives light.
        QCOMPARE(provider->value(), useDarkMode ? ThemeMode::light : ThemeMode::dark);
    }

    void themesFollowTheSettings()
    {
        ThemeDevice device({{"theme_settings", json(darkLarge)}});
        // Both handles are held through the change, so the checks after it show that the derived
        // themes update themselves without being watched again.
        const auto light = device.context.providers().watch<AppThemeProvider>();
        const auto dark = device.context.providers().watch<AppDarkThemeProvider>();
        QCOMPARE(light->value(), buildTheme(model(darkLarge), false));
        QCOMPARE(dark->value(), buildTheme(model(darkLarge), true));
        QCOMPARE(light->value().primary, QColor("#3B82F6"));
        device.theme()->setPrimaryColor("#EC4899");
        QCOMPARE(light->value().primary, QColor("#EC4899"));
        // The secondary colour is the primary one as well, in the dark theme as in the light.
        QCOMPARE(dark->value().secondary, QColor("#EC4899"));
    }

    void palette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("onSurface");
        QTest::addColumn<QString>("muted");
        QTest::addColumn<QString>("border");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("inputFill");
        QTest::addColumn<QString>("snackBar");
        QTest::addColumn<double>("shadowAlpha");
        // Colours are in lower case because QColor::name() returns them so, as #rrggbb without
        // alpha; the shadow's alpha therefore has a column of its own.
        QTest::newRow("light") << false << "#ffffff" << "#1e293b" << "#64748b" << "#e2e8f0" << "#f8fafc" << "#f1f5f9"
                               << "#1e293b" << 0.08;
        QTest::newRow("dark") << true << "#1e293b" << "#f8fafc" << "#cbd5e1" << "#475569" << "#0f172a" << "#253248"
                              << "#334155" << 0.30;
    }
    void palette()
    {
        QFETCH(bool, dark);
        QFETCH(QString, surface);
        QFETCH(QString, onSurface);
        QFETCH(QString, muted);
        QFETCH(QString, border);
        QFETCH(QString, background);
        QFETCH(QString, inputFill);
        QFETCH(QString, snackBar);
        const ThemeData t = buildTheme(ThemeSettingsModel(), dark);
        QCOMPARE(t.dark, dark);
        QCOMPARE(t.surface.name(), surface);
        QCOMPARE(t.onSurface.name(), onSurface);
        QCOMPARE(t.muted.name(), muted);
        QCOMPARE(t.border.name(), border);
        QCOMPARE(t.background.name(), background);
        QCOMPARE(t.inputFill.name(), inputFill);
        QCOMPARE(t.snackBarBackground.name(), snackBar);
        QFETCH(double, shadowAlpha);
        // QColor keeps alpha as an integer component, so 0.08 does not come back exactly. The
        // tolerance is still far smaller than the gap between 0.08 and 0.30.
        QVERIFY(qAbs(t.cardShadow.alphaF() - shadowAlpha) < 0.01);
        // From here on the expected colours are the same for both rows: brightness does not change
        // the primary, secondary and error colours or the text on them.
        QCOMPARE(t.primary, QColor("#10B981"));
        QCOMPARE(t.secondary, QColor("#10B981"));
        QCOMPARE(t.onPrimary, QColor(Qt::white));
        QCOMPARE(t.error, QColor("#EF4444"));
        QCOMPARE(t.onError, QColor(Qt::white));
    }

    void primaryColour_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("colour");
        QTest::newRow("with #") << "#3B82F6" << "#3b82f6";
        QTest::newRow("without #") << "3B82F6" << "#3b82f6";
        QTest::newRow("lower case") << "#ec4899" << "#ec4899";
        // A text that is no hexadecimal colour falls back to the default primary colour instead of
        // giving an invalid QColor.
        QTest::newRow("not hexadecimal") << "#blue" << "#10b981";
    }
    void primaryColour()
    {
        QFETCH(QString, hex);
        QFETCH(QString, colour);
        ThemeSettingsModel settings;
        settings.primaryColorHex = hex;
        QCOMPARE(buildTheme(settings, false).primary.name(), colour);
        QCOMPARE(buildTheme(settings, true).primary.name(), colour);
    }

    void textSizesFollowTheScale()
    {
        ThemeSettingsModel settings;
        settings.fontSizeScale = 1.2;
        const TextTheme text = buildTheme(settings, false).textTheme;
        // Each size is its base times the scale, for example 57 * 1.2 = 68.4 here and 14 * 1.2 =
        // 16.8 for bodyMedium.
        QCOMPARE(text.displayLarge, 57 * 1.2);
        QCOMPARE(text.headlineSmall, 24 * 1.2);
        QCOMPARE(text.titleMedium, 16 * 1.2);
        QCOMPARE(text.bodyMedium, 14 * 1.2);
        QCOMPARE(text.labelSmall, 11 * 1.2);
        // At scale 1.0 the sizes are the unscaled ones, and the dark theme uses the same set.
        QCOMPARE(buildTheme(ThemeSettingsModel(), true).textTheme, TextTheme());
    }

    void anUnknownFontFamilyFallsBackToTheDefault()
    {
        ThemeSettingsModel settings;
        settings.fontFamily = QStringLiteral("Nonexistent Sans 42");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Font family \"Nonexistent Sans 42\" could not be applied"));
        const ThemeData t = buildTheme(settings, false);
        // An empty family means that no family is set by the theme. The settings keep the unknown
        // name; only the built theme drops it, and the text sizes stay as they were.
        QCOMPARE(t.fontFamily, QString());
        QCOMPARE(t.textTheme, TextTheme());
        QCOMPARE(buildTheme(ThemeSettingsModel(), false).fontFamily, QStringLiteral("Inter"));
    }

    // A theme let go before its cloud load is due reads nothing then: the storage it was built
    // with may already be gone while the theme waits to be deleted.
    void releasedThemeLoadsNothing()
    {
        ThemeDevice device({}, {{"theme_settings", darkLarge}});
        {
            const auto theme = device.theme();
            // Makes sure the notifier was really built, and so had its load scheduled, before the
            // handle goes.
            QVERIFY(theme->hasValue());
        }
        // The clock moves straight after the release, with no event loop turn in between, so the
        // notifier may still be waiting for deletion when its load falls due. The release itself
        // has to stop the load.
        device.clock.advance(ThemeSettingsNotifier::cloudLoadDelay);
        QTest::qWait(50);
        QCOMPARE(device.cloudReads, 0);
    }
};

QTEST_MAIN(TestThemeSettings)
#include "tst_theme_settings.moc"
