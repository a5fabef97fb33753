/*
 * Checks the receipt printer's byte stream from the smallest piece to the whole page: single
 * commands, line layout, rounding and paper width first, then complete receipts and test pages.
 * The small tests compare with values written in the rows, while the page tests compare with
 * golden hex files through readable(). Qt Test runs a function once for each row of the function
 * of the same name ending in _data, and the QFETCH names and types must match that function's
 * columns. Rules that need no whole page are checked by searching the bytes for a phrase.
 */
#include "printing_fixtures.h"

#include "core/services/printing/esc_pos_builder.h"
#include "support/fake_clock.h"

#include <QtTest>

using namespace PrintingFixtures;

// The macro specialises a Qt template, so it has to stay at global scope, outside the class and
// any namespace.
Q_DECLARE_METATYPE(EscPosLayoutSettings)

class TestEscPosBuilder : public QObject
{
    Q_OBJECT
private slots:
    void commands_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("init") << EscPosBuilder::init() << QByteArray::fromHex("1b40");
        QTest::newRow("center") << EscPosBuilder::center() << QByteArray::fromHex("1b6101");
        QTest::newRow("left") << EscPosBuilder::left() << QByteArray::fromHex("1b6100");
        QTest::newRow("bold on") << EscPosBuilder::bold(true) << QByteArray::fromHex("1b4501");
        QTest::newRow("bold off") << EscPosBuilder::bold(false) << QByteArray::fromHex("1b4500");
        // Double height and font size use the same command, 1b 21 and one mode byte: on equals
        // large (10) and off equals normal (00). Whichever is sent last therefore decides, and
        // switching double height off also ends a small or large font.
        QTest::newRow("double height on") << EscPosBuilder::doubleHeight(true) << QByteArray::fromHex("1b2110");
        QTest::newRow("double height off") << EscPosBuilder::doubleHeight(false) << QByteArray::fromHex("1b2100");
        QTest::newRow("font small") << EscPosBuilder::fontSize(PrinterFontSizeMode::small) << QByteArray::fromHex("1b2101");
        QTest::newRow("font normal") << EscPosBuilder::fontSize(PrinterFontSizeMode::normal) << QByteArray::fromHex("1b2100");
        QTest::newRow("font large") << EscPosBuilder::fontSize(PrinterFontSizeMode::large) << QByteArray::fromHex("1b2110");
        QTest::newRow("feed") << EscPosBuilder::feed() << QByteArray::fromHex("1b6403");
        QTest::newRow("cut") << EscPosBuilder::cut() << QByteArray::fromHex("1d5600");
        // The text mixes Devanagari, the rupee sign and an accented letter, so any replacement or
        // conversion to a one-byte character set would change the bytes.
        QTest::newRow("text is UTF-8, unchanged")
            << EscPosBuilder::text(QStringLiteral("पनीर ₹ Ä")) << QStringLiteral("पनीर ₹ Ä").toUtf8();
    }

    void commands()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        // Compared as spaced hex, so a failure prints readable bytes instead of control
        // characters.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    void formatLine_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // The three texts take 4 + 3 + 3 = 10 of 32 columns, and the 22 left over are split into
        // 11 and 11.
        QTest::newRow("header at 32") << "Item" << "Qty" << "Amt" << 32
                                      << "Item" + QString(11, ' ') + "Qty" + QString(11, ' ') + "Amt\n";
        // An empty middle still has a gap on each side, so the 22 free columns run together as one
        // stretch of blanks.
        QTest::newRow("total at 32") << "TOTAL" << "" << "Rs420" << 32
                                     << "TOTAL" + QString(22, ' ') + "Rs420\n";
        // Here 9 - 4 = 5 columns are free; half rounded down gives 2 before the middle, and the
        // remaining 3 go after it.
        QTest::newRow("odd free space puts the extra blank after the middle")
            << "ab" << "c" << "d" << 9 << "ab  c   d\n";
        // With no free column (10 + 10 + 12 = 32) the layout changes to single blanks between the
        // parts, so the line comes out 34 long, wider than the paper.
        QTest::newRow("exactly the width is joined by blanks")
            << QString(10, 'a') << QString(10, 'b') << QString(12, 'c') << 32
            << QString(10, 'a') + " " + QString(10, 'b') + " " + QString(12, 'c') + "\n";
        QTest::newRow("over the width is never cut")
            << QString(30, 'n') << "x2" << "91" << 32 << QString(30, 'n') + " x2 91\n";
        // One free column is still split by halves: 0 before the middle and 1 after it, so the
        // left and middle texts touch.
        QTest::newRow("one short leaves one blank after the middle")
            << QString(10, 'a') << QString(10, 'b') << QString(11, 'c') << 32
            << QString(10, 'a') + QString(10, 'b') + " " + QString(11, 'c') + "\n";
        // The Hindi word counts as 4 units, so 12 - (4 + 2 + 2) = 4 blanks remain, 2 on each side.
        // Counting UTF-8 bytes would leave no free space at all.
        QTest::newRow("counted in UTF-16 units") << "पनीर" << "x1" << "₹5" << 12
                                                 << "पनीर" + QString(2, ' ') + "x1" + QString(2, ' ') + "₹5\n";
    }

    void formatLine()
    {
        QFETCH(QString, left);
        QFETCH(QString, middle);
        QFETCH(QString, right);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(EscPosBuilder::formatLine(left, middle, right, width), expected);
    }

    void amountRounding_data()
    {
        QTest::addColumn<double>("rupees");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 420.0 << "420";
        QTest::newRow("half up") << 45.5 << "46";
        // A line's price is multiplied before it is rounded: 2 x 45.5 prints 91, where rounding
        // the unit price first would give 92.
        QTest::newRow("line of 2 x 45.5") << 91.0 << "91";
        // Tells rounding half up from rounding half to even, which would give 1234; 45.5 cannot,
        // as both give 46.
        QTest::newRow("1234.5") << 1234.5 << "1235";
        QTest::newRow("below half") << 10.49 << "10";
        QTest::newRow("above half") << 10.51 << "11";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative half away from zero") << -2.5 << "-3";
        QTest::newRow("no separators") << 1234567.0 << "1234567";
    }

    void amountRounding()
    {
        QFETCH(double, rupees);
        QFETCH(QString, expected);
        QCOMPARE(EscPosBuilder::amount(rupees), expected);
    }

    // A positive custom width wins over the paper size and has no lower limit, so even 1 is kept.
    // Zero or a negative value falls back to the paper, where 0 means 32 columns and every other
    // stored number tried here means 48.
    void effectiveWidth_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<qint64>("customWidth");
        QTest::addColumn<int>("width");
        QTest::newRow("58 mm") << qint64(0) << qint64(0) << 32;
        QTest::newRow("80 mm") << qint64(1) << qint64(0) << 48;
        QTest::newRow("any other stored size is 80 mm") << qint64(7) << qint64(0) << 48;
        QTest::newRow("negative stored size is 80 mm") << qint64(-1) << qint64(0) << 48;
        QTest::newRow("custom 40 on 58 mm") << qint64(0) << qint64(40) << 40;
        QTest::newRow("custom 40 on 80 mm") << qint64(1) << qint64(40) << 40;
        QTest::newRow("custom 1") << qint64(1) << qint64(1) << 1;
        QTest::newRow("negative custom is ignored") << qint64(0) << qint64(-5) << 32;
    }

    void effectiveWidth()
    {
        QFETCH(qint64, paperSize);
        QFETCH(qint64, customWidth);
        QFETCH(int, width);
        // The fields are paper size, font size and custom width, in that order; the 1 is the
        // stored value of the normal font.
        const EscPosLayoutSettings settings{paperSize, 1, customWidth};
        QCOMPARE(settings.effectiveWidth(), width);
    }

    void enumsAndStoredForms()
    {
        QCOMPARE(fontSizeFromValue(0), PrinterFontSizeMode::small);
        QCOMPARE(fontSizeFromValue(1), PrinterFontSizeMode::normal);
        QCOMPARE(fontSizeFromValue(2), PrinterFontSizeMode::large);
        // An unknown font number falls back to normal, not to the nearest end of the range: 3 does
        // not become large, nor -1 small.
        QCOMPARE(fontSizeFromValue(3), PrinterFontSizeMode::normal);
        QCOMPARE(fontSizeFromValue(-1), PrinterFontSizeMode::normal);
        QCOMPARE(fontSizeValue(PrinterFontSizeMode::large), 2);
        QCOMPARE(charsPerLine(PrinterPaperSize::mm58), 32);
        QCOMPARE(charsPerLine(PrinterPaperSize::mm80), 48);
        QCOMPARE(enumLabel(PrinterPaperSize::mm80), QStringLiteral("80mm"));
        QCOMPARE(enumDebugText(PrinterPaperSize::mm58), QStringLiteral("PrinterPaperSize.mm58"));
        QCOMPARE(enumDebugText(PrinterFontSizeMode::small), QStringLiteral("PrinterFontSizeMode.small"));
    }

    void receiptBytes_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<BillModel>("bill");
        QTest::addColumn<ReceiptShopDetails>("shop");
        QTest::addColumn<EscPosLayoutSettings>("settings");
        const EscPosLayoutSettings mm58{0, 1, 0};
        const EscPosLayoutSettings mm80{1, 1, 0};
        QTest::newRow("cash with change, 58 mm") << "receipt_cash_change_58mm" << cashBillWithChange() << shop() << mm58;
        QTest::newRow("cash with change, 80 mm") << "receipt_cash_change_80mm" << cashBillWithChange() << shop() << mm80;
        QTest::newRow("credit, 58 mm") << "receipt_credit_58mm" << creditBill() << creditShop() << mm58;
        QTest::newRow("credit, 80 mm") << "receipt_credit_80mm" << creditBill() << creditShop() << mm80;
        QTest::newRow("no profile, 58 mm") << "receipt_no_profile_58mm" << upiBill() << ReceiptShopDetails() << mm58;
        QTest::newRow("no profile, 80 mm") << "receipt_no_profile_80mm" << upiBill() << ReceiptShopDetails() << mm80;
        // A custom width of 40 on 58 mm paper gives a line length that neither paper size has, so
        // the golden file shows that the setting is used.
        QTest::newRow("large font, custom width 40")
            << "receipt_cash_change_large_custom40" << cashBillWithChange() << shop()
            << EscPosLayoutSettings{0, 2, 40};
    }

    void receiptBytes()
    {
        // This local hides the helper of the same name, which is why the call below is qualified
        // with PrintingFixtures.
        QFETCH(QString, golden);
        QFETCH(BillModel, bill);
        QFETCH(ReceiptShopDetails, shop);
        QFETCH(EscPosLayoutSettings, settings);
        const QByteArray expected = PrintingFixtures::golden(golden);
        // Stops with a plain failure when the golden file cannot be read, before an empty
        // expectation reaches the comparison.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readable(EscPosBuilder::buildReceipt(bill, shop, settings)), readable(expected));
    }

    void receiptRules()
    {
        // Exact payment prints "Received" only; an empty footer prints the thanks line.
        BillModel exact = cashBillWithChange();
        // Equal to the bill's total, so the change is zero.
        exact.receivedAmount = 420;
        ReceiptShopDetails details = shop();
        // The footer is present but empty, unlike the reset one in creditShop(); both forms of "no
        // footer" have to be handled.
        details.receiptFooter = QString();
        const QByteArray bytes = EscPosBuilder::buildReceipt(exact, details, {0, 1, 0});
        QVERIFY(bytes.contains("Received"));
        QVERIFY(!bytes.contains("Change"));
        QVERIFY(bytes.contains("Thank you for shopping!\n"));

        // A UPI bill with a received amount prints neither line.
        const QByteArray upi = EscPosBuilder::buildReceipt(upiBill(), {}, {0, 1, 0});
        QVERIFY(!upi.contains("Received"));
        QVERIFY(!upi.contains("UDHAR"));
        QVERIFY(upi.contains("My Restaurant\n"));
        QVERIFY(!upi.contains("Ph: "));
    }

    void testPageBytes_data()
    {
        QTest::addColumn<QString>("golden");
        QTest::addColumn<EscPosLayoutSettings>("settings");
        QTest::newRow("58 mm") << "test_page_58mm" << EscPosLayoutSettings{0, 1, 0};
        QTest::newRow("80 mm") << "test_page_80mm" << EscPosLayoutSettings{1, 1, 0};
        QTest::newRow("large font, custom width keeps the paper's name")
            << "test_page_large_custom40" << EscPosLayoutSettings{1, 2, 40};
    }

    void testPageBytes()
    {
        QFETCH(QString, golden);
        QFETCH(EscPosLayoutSettings, settings);
        // The page prints the current time, so the clock is fixed to keep the golden bytes the
        // same on every run.
        const FakeClock clock(at(2025, 1, 5, 14, 3, 7, 123456));
        const QByteArray expected = PrintingFixtures::golden(golden);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readable(EscPosBuilder::buildTestPage(settings, clock)), readable(expected));
    }

    void testPageTimeDropsZeroMicroseconds()
    {
        const FakeClock clock(at(2025, 1, 5, 14, 3, 7, 123000));
        const QByteArray bytes = EscPosBuilder::buildTestPage({0, 1, 0}, clock);
        // The line feed belongs to the check: without it ".123000" would match as well.
        QVERIFY(bytes.contains("Time: 2025-01-05 14:03:07.123\n"));
    }
};

// Runs with a core application only, so the code tested here must not need fonts, windows or other
// GUI classes.
QTEST_GUILESS_MAIN(TestEscPosBuilder)
#include "tst_esc_pos_builder.moc"
