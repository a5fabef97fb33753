/*
 * Qt Test cases that check the theme page's model through a fresh SettingsDevice for each row, and
 * then the two settings routes through the router. Setters on the page change the theme held by
 * the device's context, and the tests read the result back from the page, the context's colours or
 * what the device saved.
 */
#include "core/design/app_colors.h"
#include "features/settings/screens/theme_settings_screen_model.h"
#include "providers/settings_device.h"
#include "router/app_routes.h"
#include "router/router.h"

#include <QtTest>

// The theme page's view-model over the theme holder, and where its route leads.
class TestThemeSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    // The rows sit on both sides of each change of word: 0.9 is still Small, 1.0 and 1.05 are
    // Compact, 1.15 is Large. A scale of 1.4 keeps its word, but the slider value is held at 1.15.
    void theSizeWordFollowsTheScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("slider");
        QTest::newRow("0.85") << 0.85 << "Small" << 0.85;
        QTest::newRow("0.9") << 0.9 << "Small" << 0.9;
        QTest::newRow("1.0") << 1.0 << "Compact" << 1.0;
        QTest::newRow("1.05") << 1.05 << "Compact" << 1.05;
        QTest::newRow("1.15") << 1.15 << "Large" << 1.15;
        QTest::newRow("1.4, past the slider's end") << 1.4 << "Large" << 1.15;
    }
    void theSizeWordFollowsTheScale()
    {
        QFETCH(double, scale);
        QFETCH(QString, word);
        QFETCH(double, slider);
        SettingsDevice device;
        ThemeSettingsScreenModel page(device.context.services());
        page.setFontSizeScale(scale);
        QCOMPARE(page.sizeWord(), word);
        QCOMPARE(page.sliderValue(), slider);
    }

    // The second column is the index of the marked swatch, with -1 for none. The match is on the
    // text as stored, so a change of case or a missing hash unmarks it.
    void onlyTheExactTextMarksASwatch_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("marked");
        QTest::newRow("default") << "#10B981" << 0;
        QTest::newRow("pink") << "#EC4899" << 3;
        QTest::newRow("lower case") << "#ec4899" << -1;
        QTest::newRow("without the hash") << "EC4899" << -1;
    }
    void onlyTheExactTextMarksASwatch()
    {
        QFETCH(QString, hex);
        QFETCH(int, marked);
        SettingsDevice device;
        ThemeSettingsScreenModel page(device.context.services());
        page.setPrimaryColor(hex);
        // Taking the last six characters gives the same expected colour with or without the hash:
        // both forms of pink build a valid QColor.
        QCOMPARE(page.markedSwatch(), marked);
        // The interface still uses a colour no swatch carries.
        QCOMPARE(device.context.colors().primary(), QColor("#" + hex.right(6)));
    }

    void resetBringsTheDefaultsBackAndSavesThem()
    {
        SettingsDevice device;
        ThemeSettingsScreenModel page(device.context.services());
        // This comes before setDarkMode so that the check below can show that choosing dark mode
        // by hand switches the system theme off.
        page.setUseSystemTheme(true);
        page.setPrimaryColor("#3B82F6");
        page.setFontFamily("Lato");
        page.setFontSizeScale(1.15);
        page.setDarkMode(true);
        QVERIFY(!page.useSystemTheme());
        QVERIFY(page.useDarkMode());
        page.reset();
        QCOMPARE(page.markedSwatch(), 0);
        QCOMPARE(page.fontFamily(), QStringLiteral("Inter"));
        QCOMPARE(page.sliderValue(), 1.0);
        QCOMPARE(page.sizeWord(), QStringLiteral("Compact"));
        QVERIFY(!page.useSystemTheme());
        QVERIFY(!page.useDarkMode());
        // Reset has to write the defaults to the device and to the cloud, not just show them.
        QVERIFY(device.savedLocally("theme_is_dark", false));
        QVERIFY(device.savedToCloud("theme_settings", ThemeSettingsModel().toJson()));
    }

    // The page is its own route, matched before the workspace's tabs.
    void theThemeRouteOpensThePageAndATabTheWorkspace()
    {
        Router router(AppRoutes::table(), {});
        router.go("/settings/theme");
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("ThemeSettingsScreen"));
        router.go("/settings/billing");
        QCOMPARE(router.currentPage()->screen.screen, QStringLiteral("SettingsWebScreen"));
        // The last part of the path arrives as the tab argument.
        QCOMPARE(router.currentPage()->screen.arguments.value("tab"), QVariant("billing"));
    }
};

QTEST_GUILESS_MAIN(TestThemeSettingsScreen)
#include "tst_theme_settings_screen.moc"
