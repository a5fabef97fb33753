/*
 * Checks how stored theme settings and the desktop's colour scheme become the mode, theme, colour,
 * font family and text scale of the root application. Each test puts its settings as JSON into a
 * memory store, builds a context over it and makes the model from the context's services. Changes
 * then come through the fake desktop or the settings notifier, and the model is read straight
 * after them. The Root constructor finishes initializing the offline storage before a model is
 * made.
 */
#include "app/app_context_parts.h"
#include "app/nurv_app_model.h"
#include "features/settings/providers/theme_provider.h"
#include "support/fake_clock.h"
#include "support/fake_color_scheme.h"
#include "support/memory_key_value_store.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// All settings share one key, as a single JSON text. A setting left out of the map is missing from
// the text too, so the test then sees its default, such as the Inter family further down.
QVariantMap storedTheme(const QVariantMap& settings)
{
    return {{"theme_settings",
             QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(settings)).toJson(QJsonDocument::Compact))}};
}

struct Root
{
    FakeClock clock;
    MemoryKeyValueStore store;
    FakeColorScheme desktop;
    // Declared last because it is built from the three members above; initialization follows the
    // order of declaration, whatever order the constructor lists.
    AppContext context;

    explicit Root(const QVariantMap& settings, bool withDesktop = true)
        : store(storedTheme(settings)), context(parts(withDesktop))
    {
        QCoro::waitFor(context.offlineStorage().initialize());
    }
    AppContext::Parts parts(bool withDesktop)
    {
        AppContext::Parts p{clock, store, {}};
        // Null stands for a device that has no colour scheme to report.
        p.systemColorScheme = withDesktop ? &desktop : nullptr;
        return p;
    }
};

}

// What the root application applies: the mode resolved against the desktop, the theme of
// that mode, the family and the text scale.
class TestNurvAppModel : public QObject
{
    Q_OBJECT
private slots:
    // In each row the input that must be ignored says the opposite of the result. The light row
    // has a dark desktop, and the row for a light desktop has useDarkMode switched on, so reading
    // the wrong input fails.
    void modeAgainstTheDesktop_data()
    {
        QTest::addColumn<bool>("useSystemTheme");
        QTest::addColumn<bool>("useDarkMode");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false << false << true << false;
        QTest::newRow("dark") << false << true << false << true;
        QTest::newRow("system, desktop dark") << true << false << true << true;
        QTest::newRow("system, desktop light") << true << true << false << false;
    }
    void modeAgainstTheDesktop()
    {
        QFETCH(bool, useSystemTheme);
        QFETCH(bool, useDarkMode);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        Root root({{"useSystemTheme", useSystemTheme}, {"useDarkMode", useDarkMode}});
        root.desktop.setDark(desktopDark);
        NurvAppModel model(root.context.services());
        QCOMPARE(model.dark(), dark);
        QCOMPARE(model.theme().dark, dark);
        // The background shows that the colours themselves belong to the mode, not just the
        // theme's flag.
        QCOMPARE(model.theme().background, QColor(dark ? "#0F172A" : "#F8FAFC"));
    }

    void followsTheDesktopAsItChanges()
    {
        Root root({{"useSystemTheme", true}});
        NurvAppModel model(root.context.services());
        QSignalSpy changed(&model, &NurvAppModel::changed);
        QCOMPARE(model.dark(), false);
        root.desktop.setDark(true);
        // Read without running the event loop, so the model has to take the desktop's change
        // within the call above.
        QCOMPARE(model.dark(), true);
        QVERIFY(changed.count() >= 1);
        // Choosing a mode stops following.
        root.context.providers().watch<ThemeSettingsNotifier>()->setDarkMode(false);
        QCOMPARE(model.dark(), false);
        root.desktop.setDark(true);
        QCOMPARE(model.dark(), false);
    }

    void withoutADesktopPreferenceSystemIsLight()
    {
        // Dark mode is switched on in the settings but must not count while the system theme is
        // chosen: with no desktop to ask, the answer is light.
        Root root({{"useSystemTheme", true}, {"useDarkMode", true}}, false);
        NurvAppModel model(root.context.services());
        QCOMPARE(model.dark(), false);
    }

    void colourFamilyAndScaleFollowTheSettings()
    {
        Root root({{"primaryColorHex", "#8B5CF6"}, {"fontSizeScale", 1.2}});
        NurvAppModel model(root.context.services());
        QCOMPARE(model.primary(), QColor("#8B5CF6"));
        QCOMPARE(model.fontSizeScale(), 1.2);
        QCOMPARE(model.fontFamily(), QStringLiteral("Inter"));
        QSignalSpy changed(&model, &NurvAppModel::changed);
        const auto settings = root.context.providers().watch<ThemeSettingsNotifier>();
        settings->setFontSizeScale(0.9);
        QCOMPARE(model.fontSizeScale(), 0.9);
        settings->setPrimaryColor("#F59E0B");
        QCOMPARE(model.primary(), QColor("#F59E0B"));
        // At least one signal for the scale and one for the colour; more are allowed, as the test
        // does not fix how many a change sends.
        QVERIFY(changed.count() >= 2);
        // A family this device lacks leaves the application's own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Font family \"Poppins Nowhere\" could not be applied"));
        // One call covers one message, and an expected message that does not arrive fails the
        // test, so the warning must come twice.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Font family \"Poppins Nowhere\" could not be applied"));
        settings->setFontFamily("Poppins Nowhere");
        QCOMPARE(model.fontFamily(), QStringLiteral("Inter"));
        QTest::qWait(50);   // the saves started above finish
    }
};

QTEST_MAIN(TestNurvAppModel)
#include "tst_nurv_app_model.moc"
