/*
 * Pins down the arithmetic of the product grid: the next column count, the gap for a count, and
 * the size of a tile. A tile is as high as the larger of width / 0.75 and a minimum that leaves
 * room for its text. That minimum follows one of two rules, split at a width of 140.
 */
#include "features/billing/models/pos_grid_layout.h"

#include <QTest>

// The desktop till's product grid: the column button's cycle, the gaps and the tile sizes.
class TestPosLayout : public QObject
{
    Q_OBJECT

private slots:
    // Six presses go round once: the count climbs to 8, then wraps to 3.
    void columnButtonCycles()
    {
        int columns = PosGridLayout::initialColumns;
        QList<int> seen;
        for (int press = 0; press < 6; ++press) {
            columns = PosGridLayout::nextColumnCount(columns);
            seen.append(columns);
        }
        QCOMPARE(seen, (QList<int>{4, 5, 6, 7, 8, 3}));
    }

    // Up to five columns the gap is 16; from six on it halves to 8.
    void spacing_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("spacing");
        for (int columns = 3; columns <= 8; ++columns)
            QTest::addRow("%d columns", columns) << columns << (columns < 6 ? 16.0 : 8.0);
    }

    void spacing()
    {
        QFETCH(int, columns);
        QFETCH(double, spacing);
        QCOMPARE(PosGridLayout::spacing(columns), spacing);
    }

    // The width is what the gaps leave, shared out: (632 − 2 × 16) / 3 = 200. In the height only
    // the 43 grows with the text scale, to 86 at double size; the 56 stays.
    void tileSize_data()
    {
        QTest::addColumn<double>("gridWidth");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");

        // 3 × 200 + 2 × 16: the aspect ratio wins over 0.6 × 200 + 43 + 56 = 219.
        QTest::newRow("wide, aspect ratio") << 632.0 << 3 << 1.0 << 200.0 << 200 / 0.75;
        // 4 × 150 + 3 × 16: 0.6 × 150 + 86 + 56 = 232 beats 200 at double text.
        QTest::newRow("wide, large text") << 648.0 << 4 << 2.0 << 150.0 << 232.0;
        // 8 × 100 + 7 × 8: compact rule 0.85 × 100 + 100 + 48 = 233 beats 133.3.
        QTest::newRow("narrow, compact rule") << 856.0 << 8 << 1.0 << 100.0 << 233.0;
        // 5 × 138.4 + 4 × 16: just under 140, so the compact rule gives 265.6.
        QTest::newRow("at the compact edge") << 756.0 << 5 << 1.0 << 138.4 << 0.85 * 138.4 + 148;
        // (880 − 5 × 8) / 6 is exactly 140, so the wide rule holds: its minimum of 183 loses to
        // 140 / 0.75, about 186.7.
        QTest::newRow("six columns, 8 gaps") << 880.0 << 6 << 1.0 << 140.0 << 140 / 0.75;
    }

    void tileSize()
    {
        QFETCH(double, gridWidth);
        QFETCH(int, columns);
        QFETCH(double, textScale);
        QFETCH(double, width);
        QFETCH(double, height);
        const QSizeF size = PosGridLayout::tileSize(gridWidth, columns, textScale);
        QCOMPARE(size.width(), width);
        QCOMPARE(size.height(), height);
    }

    // The limit is strict, and the minimum jumps there from 183 at 140 to 266.15 at 139.
    void compactBelow140()
    {
        QVERIFY(PosGridLayout::isCompact(139));
        QVERIFY(PosGridLayout::isCompact(139.99));
        QVERIFY(!PosGridLayout::isCompact(140));
        // At 140 the wide rule applies: 0.6 × 140 + 43 + 56.
        QCOMPARE(PosGridLayout::minimumTileHeight(140, 1), 183.0);
        QCOMPARE(PosGridLayout::minimumTileHeight(139, 1), 0.85 * 139 + 148);
    }
};

QTEST_APPLESS_MAIN(TestPosLayout)
#include "tst_pos_layout.moc"
