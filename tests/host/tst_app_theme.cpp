/*
 * Starts the program with a saved theme and checks the dark mode, primary colour and text sizes on
 * the root and on one page text, then changes the settings while it runs. The saved values are put
 * in through a key-value store double before the logic starts, and the later changes go through
 * the theme notifier of the running app. Both ways must show on the same two items.
 */
#include "quick_items.h"
#include "running_app.h"

#include "features/settings/providers/theme_provider.h"
#include "support/memory_key_value_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Searches depth first and returns the first match. The type is tested by class name because Qt
// keeps the class of Text items private.
QQuickItem* findText(QQuickItem* item, const QString& text)
{
    if (item->inherits("QQuickText") && item->property("text").toString() == text)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findText(child, text))
            return found;
    return nullptr;
}

int pixelSize(const QObject* item)
{
    return item->property("font").value<QFont>().pixelSize();
}

bool materialDark(QQuickItem* root)
{
    // The theme is an attached QML property, so it is read by evaluating an expression in the
    // root's own context.
    QQmlExpression dark(qmlContext(root), root, QStringLiteral("Material.theme === Material.Dark"));
    return dark.evaluate().toBool();
}

}

// The saved theme is in force from the root application's first frame, and a change reaches
// every page at once.
class TestAppTheme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aSavedDarkModeAndTextScaleStartTheApp()
    {
        const QVariantMap saved{{"useDarkMode", true}, {"fontSizeScale", 1.2}, {"primaryColorHex", "#3B82F6"}};
        RunningApp app([saved](PlatformRegistry& platform) {
            // The settings are stored as JSON text under a single key, so the map is serialised
            // before it goes into the store.
            const QString text = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(saved)).toJson());
            platform.provide<KeyValueStore>(std::make_unique<MemoryKeyValueStore>(QVariantMap{{"theme_settings", text}}));
        });
        QVERIFY(app.start());
        QQuickView* view = app.view();
        QQuickItem* root = nullptr;
        // The assignment inside the condition keeps the item that ended the wait.
        QVERIFY(QTest::qWaitFor([&] { return (root = findItem(view, "nurvApp")) != nullptr; }, 10000));
        QCOMPARE(root->property("viewModel").value<QObject*>()->property("dark").toBool(), true);
        QVERIFY(materialDark(root));
        QQmlExpression primary(qmlContext(root), root, QStringLiteral("Material.primary"));
        QCOMPARE(primary.evaluate().value<QColor>(), QColor("#3B82F6"));
        QCOMPARE(root->property("background").value<QQuickItem*>()->property("color").value<QColor>(), QColor("#0F172A"));

        // Styled text: the theme's 14 times the scale, then the text scale again; a text with
        // its own size: that size times the scale.
        QCOMPARE(pixelSize(root), 20);
        QQuickItem* email = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (email = findText(root, "Email")) != nullptr; }, 20000));
        // This text has a size of its own, 13, so the scale counts once: 13 × 1.2 = 15.6, which
        // comes out as 16.
        QCOMPARE(pixelSize(email), 16);

        const auto settings = app.context()->providers().watch<ThemeSettingsNotifier>();
        // The sizes are compared straight after the call with no wait between, so the change has
        // to reach the root and the page before the setter returns. At scale 1.0 the plain 14 and
        // 13 are left.
        settings->setFontSizeScale(1.0);
        QCOMPARE(pixelSize(root), 14);
        QCOMPARE(pixelSize(email), 13);
        settings->setDarkMode(false);
        QVERIFY(!materialDark(root));
        // The page colour fades over 200 ms.
        QTRY_COMPARE(root->property("background").value<QQuickItem*>()->property("color").value<QColor>().name(),
                     QStringLiteral("#f8fafc"));
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
