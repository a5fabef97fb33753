/*
 * Checks the CSV functions in both directions with Qt Test's data-driven slots: a `_data` slot
 * fills a table, and the slot of the same name runs once for each row of it, fetching the columns
 * by name. Writing is checked from a single cell up to a whole table and its bytes, reading from
 * plain text up to the report on a quote left open. The last slot joins the two: a table turned
 * into bytes and decoded again must parse to the rows it came from.
 */
#include "core/utils/csv.h"

#include <QTest>

using Rows = QList<QStringList>;

// The CSV codec: the bytes and text it writes, and the rows it reads back from files written
// here, by spreadsheets and by hand.
class TestCsv : public QObject
{
    Q_OBJECT
private slots:
    // Even an empty text yields the mark, so a file without rows is three bytes long, not zero.
    void bytesStartWithTheByteOrderMark()
    {
        QCOMPARE(csvToBytes(QString()), QByteArray("\xEF\xBB\xBF"));
        QCOMPARE(csvToBytes("नमस्ते,₹"), QByteArray("\xEF\xBB\xBF") + QString("नमस्ते,₹").toUtf8());
    }

    void cells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare") << "Tea" << "Tea";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("comma") << "Tea, large" << "\"Tea, large\"";
        QTest::newRow("quote") << "5\" pizza" << "\"5\"\" pizza\"";
        // A lone CR or LF needs quotes as much as a comma does, because the reader ends a row at
        // either one: written bare, "a\rb" would come back as two rows.
        QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
        QTest::newRow("blanks stay bare") << "  Tea  " << "  Tea  ";
        QTest::newRow("semicolon stays bare") << "a;b" << "a;b";
    }
    // Each written cell is also read back. The reader turns a CR into LF even inside quotes, so
    // "a\rb" is the one text here that returns changed, as "a\nb".
    void cells()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(Csv::cell(text), written);
        // An empty cell alone is an empty text, which holds no row.
        if (!text.isEmpty())
            QCOMPARE(parseCsvRows(written), (Rows{{text == "a\rb" ? QString("a\nb") : text}}));
    }

    // CR LF stands between rows only, so a table of one row holds none, and a table of no rows is
    // the empty text, which parses to no rows again.
    void tablesEndRowsWithCrLfAndNothingAfterTheLast()
    {
        QCOMPARE(Csv::table({{"a", "b"}, {"1", "x,y"}}), QString("a,b\r\n1,\"x,y\""));
        QCOMPARE(Csv::table({}), QString());
        QCOMPARE(Csv::table({{"only"}}), QString("only"));
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << 120.0 << "120.0";
        QTest::newRow("half") << 99.5 << "99.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        // 0.1 + 0.2 is a double slightly above 0.3. These 17 digits are the fewest that read back
        // to the same double; the shorter "0.3" would be another value.
        QTest::newRow("shortest") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -3.25 << "-3.25";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, written);
        QCOMPARE(Csv::number(value), written);
    }

    // A text that opens with =, +, -, @, a tab or a CR gets an apostrophe in front, since a
    // spreadsheet may take it for a formula. Only the first character decides, so "a=b" stays as
    // it is, while a phone number with a leading + is changed.
    void formulaGuard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("guarded");
        QTest::newRow("equals") << "=HYPERLINK(\"x\")" << "'=HYPERLINK(\"x\")";
        QTest::newRow("plus") << "+91 98765" << "'+91 98765";
        QTest::newRow("minus") << "-2+3" << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab") << "\tx" << "'\tx";
        QTest::newRow("carriage return") << "\rx" << "'\rx";
        QTest::newRow("plain") << "Tea x2" << "Tea x2";
        QTest::newRow("inner equals") << "a=b" << "a=b";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("leading blank") << " =1" << " =1";
    }
    void formulaGuard()
    {
        QFETCH(QString, text);
        QFETCH(QString, guarded);
        QCOMPARE(Csv::guardFormula(text), guarded);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        // Empty text has no row, yet a single line end below gives one row with one empty cell: a
        // line end closes the row before it, and another row begins only if more text follows.
        QTest::newRow("empty text") << "" << Rows{};
        QTest::newRow("no final line end") << "a,b\n1,2" << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("final line end adds no row") << "a,b\n1,2\n" << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("CR LF") << "a,b\r\n1,2\r\n" << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("lone CR") << "a,b\r1,2" << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "a,b\n1,2" << Rows{{"a", "b"}, {"1", "2"}};
        QTest::newRow("marks anywhere") << "a" + QString(QChar(0xFEFF)) + ",b" << Rows{{"a", "b"}};
        QTest::newRow("empty line is one empty cell") << "a\n\nb" << Rows{{"a"}, {""}, {"b"}};
        QTest::newRow("a single line end") << "\n" << Rows{{""}};
        QTest::newRow("empty cells") << ",,\n" << Rows{{"", "", ""}};
        QTest::newRow("quoted comma") << "\"Tea, large\",2" << Rows{{"Tea, large", "2"}};
        QTest::newRow("doubled quote") << "\"5\"\" pizza\"" << Rows{{"5\" pizza"}};
        QTest::newRow("multi-line cell") << "name,note\n\"Thali\nwith rice\",x\nnext,y"
                                         << Rows{{"name", "note"}, {"Thali\nwith rice", "x"}, {"next", "y"}};
        QTest::newRow("CR LF inside quotes") << "\"a\r\nb\"" << Rows{{"a\nb"}};
        QTest::newRow("blanks kept") << " a , b " << Rows{{" a ", " b "}};
        QTest::newRow("numbers stay text") << "007,1.50" << Rows{{"007", "1.50"}};
        // A quote opens a quoted cell only as the cell's first character; after the 5 it is kept
        // as plain text.
        QTest::newRow("quote inside a bare cell") << "5\" pizza,2" << Rows{{"5\" pizza", "2"}};
        // The closing quote does not end the cell: bare text up to the next comma is joined to it.
        QTest::newRow("text after a closing quote") << "\"a\"b,c" << Rows{{"ab", "c"}};
        QTest::newRow("unclosed quote takes the rest") << "x,\"open\ny,z" << Rows{{"x", "open\ny,z"}};
        QTest::newRow("Devanagari") << "नाम,दाम\nचाय,10" << Rows{{"नाम", "दाम"}, {"चाय", "10"}};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(parseCsvRows(text), rows);
    }

    // A quote that never closes names its row and the lines from its start to the end.
    void anUnclosedQuoteIsTold_data()
    {
        // A `stoppedAt` of -1 stands for no stopped row; otherwise it is the row's index, counted
        // from 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stoppedAt");
        QTest::addColumn<int>("unread");
        QTest::newRow("every quote closed") << "a,b\n\"x\",1\n" << -1 << 0;
        QTest::newRow("in the last row") << "a,b\n1,\"open" << 1 << 1;
        // Rows 0 and 1 are complete, so the quote opens in row 2. Three lines stay unread, those
        // starting with "open, 4 and 6; the final line end does not count as a fourth.
        QTest::newRow("mid-file, final line end") << "a,b\n1,2\n\"open,3\n4,5\n6,7\n" << 2 << 3;
        QTest::newRow("mid-file, no final line end") << "a,b\n\"open,3\n4,5" << 1 << 2;
        // Rows and lines part ways here: the closed cell is row 1 but covers two lines, so the
        // open quote is in row 2 though it stands on the fourth line.
        QTest::newRow("after a closed multi-line cell") << "a\n\"x\ny\"\n\"open\nz" << 2 << 2;
        QTest::newRow("CR LF lines") << "a\r\n\"open\r\nb\r\n" << 1 << 2;
    }
    void anUnclosedQuoteIsTold()
    {
        QFETCH(QString, text);
        QFETCH(int, stoppedAt);
        QFETCH(int, unread);
        const CsvReading reading = readCsv(text);
        QCOMPARE(reading.stoppedAtRow.has_value(), stoppedAt >= 0);
        if (reading.stoppedAtRow)
            QCOMPARE(*reading.stoppedAtRow, qsizetype(stoppedAt));
        QCOMPARE(reading.unreadLines, qsizetype(unread));
        // Both readers must agree on the rows even when a quote stays open; the unfinished row is
        // still among them, and the other fields only tell where it began.
        QCOMPARE(reading.rows, parseCsvRows(text));
    }

    void markAndCrLineEndsReadAsTheLfText()
    {
        const QString lf = "name,price\n\"Tea, large\",20\n\nSamosa,15\n";
        QString cr = QString(QChar(0xFEFF)) + lf;
        cr.replace('\n', '\r');
        QCOMPARE(parseCsvRows(cr), parseCsvRows(lf));
        // Header, Tea, the empty line and Samosa make four rows. Without this count, two equally
        // empty results would pass the comparison above.
        QCOMPARE(parseCsvRows(lf).size(), 4);
    }

    void writtenTablesReadBack()
    {
        // The cells hold a comma, quotes, a line feed and an empty last cell, so each needs
        // correct quoting or splitting to return. The line break is LF because a CR would not come
        // back as written.
        const Rows rows{{"Bill Number", "Items"}, {"1", "Tea, large x2; \"Special\" x1"}, {"2", "Thali\nx1"}, {"3", ""}};
        QCOMPARE(parseCsvRows(QString::fromUtf8(csvToBytes(Csv::table(rows)))), rows);
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
