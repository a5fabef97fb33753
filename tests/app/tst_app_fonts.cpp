// The program's text face and its named fallbacks, and the controls' style, as the start-up
// sets them up.
#include "core/design/app_fonts.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

class TstAppFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The style must come from the program's own settings, not from the test's surroundings.
        qunsetenv("QT_QUICK_CONTROLS_STYLE");
        // Loaded after the variable is removed and before the first test, because the tests read
        // the style name and lay text out with what this call sets up.
        AppFonts::load();
    }

    void controlsAreMaterial() { QCOMPARE(QQuickStyle::name(), QStringLiteral("Material")); }

    void textFallsBackToTheNamedFamily_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("family");
        QTest::newRow("latin") << QStringLiteral("Welcome") << false << QStringLiteral("Inter");
        QTest::newRow("rupee") << QStringLiteral("₹") << false << QStringLiteral("Inter");
        QTest::newRow("devanagari") << QStringLiteral("भारत का सबसे स्मार्ट") << false
                                    << QStringLiteral("Noto Sans Devanagari");
        // Asking for bold must not move the text to another family, even one that has a bold face
        // at hand.
        QTest::newRow("devanagari bold") << QStringLiteral("भारत") << true << QStringLiteral("Noto Sans Devanagari");
        QTest::newRow("dotted circle") << QStringLiteral("◌") << false << QStringLiteral("Noto Sans Devanagari");
        QTest::newRow("envelope") << QStringLiteral("✉") << false << QStringLiteral("DejaVu Sans");
        QTest::newRow("fork and knife") << QStringLiteral("🍽") << false << QStringLiteral("Noto Sans Symbols2");
        QTest::newRow("test tube") << QStringLiteral("🧪") << false << QStringLiteral("Noto Color Emoji");
    }

    // Qt chooses a fallback font while it shapes the text, and the QFont still names the requested
    // family. The test therefore lays out one line and reads the family from the font the glyphs
    // were taken from.
    void textFallsBackToTheNamedFamily()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(QString, family);
        QFont font(QString::fromUtf8(AppFonts::textFamily));
        font.setPixelSize(16);
        font.setBold(bold);
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // A glyph run has a single font, so one run means one family covers the whole text,
        // including the spaces in the longer Devanagari row.
        QCOMPARE(runs.size(), 1);
        // Both names are lowered, so a difference in case between the font's own name and the
        // table does not count.
        QCOMPARE(runs.first().rawFont().familyName().toLower(), family.toLower());
    }
};

QTEST_MAIN(TstAppFonts)
#include "tst_app_fonts.moc"
