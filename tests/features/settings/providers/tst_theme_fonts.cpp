#include "core/design/app_fonts.h"
#include "features/settings/models/theme_choices.h"
#include "features/settings/providers/theme_provider.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

namespace {

// The family the first glyph run of `text` is drawn in.
QString drawnFamily(const QString& family, const QString& text)
{
    QFont font(family);
    font.setPixelSize(16);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName().toLower();
}

}  // namespace

// Each family the theme offers, as the theme applies it: drawn in that family, Hindi in the
// Devanagari face whatever the family, and a family this device lacks falls back with a warning.
class TestThemeFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::load(); }

    void eachFamilyIsApplied_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("installed");
        for (const QString& family : ThemeChoices::fontFamilies())
            QTest::newRow(qPrintable(family)) << family << (family != "Poppins");
    }
    void eachFamilyIsApplied()
    {
        QFETCH(QString, family);
        QFETCH(bool, installed);
        ThemeSettingsModel settings;
        settings.fontFamily = family;
        if (!installed)
            QTest::ignoreMessage(QtWarningMsg,
                                 "⚠️ Font family \"Poppins\" could not be applied: it is not installed on this device");
        const ThemeData theme = buildTheme(settings, false);
        QCOMPARE(theme.fontFamily, installed ? family : QString());
        const QString applied = theme.fontFamily.isEmpty() ? QString::fromLatin1(AppFonts::textFamily) : theme.fontFamily;
        QCOMPARE(drawnFamily(applied, "Welcome back"), applied.toLower());
        QCOMPARE(drawnFamily(applied, "नमस्ते, आज का बिल"), QStringLiteral("noto sans devanagari"));
    }
};

QTEST_MAIN(TestThemeFonts)
#include "tst_theme_fonts.moc"
