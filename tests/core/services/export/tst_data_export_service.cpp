/*
 * Seeds bills into a test store, exports them under a clock that moves only when set, and reads
 * the resulting file back from a temporary documents folder. CSV output is parsed again and
 * compared cell by cell, while the JSON backup is compared with a golden file. init() builds the
 * store and the folder before each test, and service() joins them into an exporter. The failure
 * cases look at the error text and at what must stay untouched, such as the folder or the last
 * export time.
 */
#include "core/services/export/data_export_service.h"
#include "core/utils/csv.h"
#include "features/khata/ledger_store.h"
#include "support/fake_files.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using Rows = QList<QStringList>;

namespace {
// Without a time zone argument QDateTime uses the machine's local time, so the expected days and
// clock times hold wherever the tests run.
QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

CartItem line(const QString& name, qint64 quantity, double price)
{
    CartItem item;
    // Only spaces are replaced, so "Tea, large" gets the id "p_tea,_large".
    item.productId = "p_" + QString(name).toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    item.name = name;
    item.price = price;
    item.quantity = quantity;
    item.unit = "pcs";
    return item;
}

// The total is a fixed 40 for two teas at 20 and is not worked out from the items. A test that
// replaces the items has to set the total as well.
BillModel bill(const QString& id, qint64 number, const Timestamp& at)
{
    BillModel b;
    b.id = id;
    b.billNumber = number;
    b.createdAt = at;
    b.date = at.toDateTime().date().toString("yyyy-MM-dd");
    b.items = {line("Tea", 2, 20)};
    b.total = 40;
    return b;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

// The bills export: its periods, the table and backup it writes into the exports folder, and
// what it says when there is nothing to write or the bills cannot be read.
class TestDataExportService : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;
    std::unique_ptr<TemporaryDocumentsFolder> m_documents;

    // Each call builds a new service from the current store and folder, so init() must have run.
    // The callers use it as a temporary, which lives until the end of the full expression;
    // awaitTask() therefore has to wrap the export in the same statement.
    DataExportService service() { return DataExportService(m_store->context->offlineStorage(), *m_documents, m_store->clock); }

    // The bill's id becomes the last part of the document path, so bills seeded in one test need
    // different ids.
    void seedBill(const BillModel& b) { m_store->seed("users/store1/bills/" + b.id, b.toFirestore()); }

    // Five bills of 5 March 2026, the newest last: Tea x2, a name with a comma, a line break,
    // Devanagari, and one for a named customer paid by UPI.
    QList<BillModel> fixtureBills()
    {
        QList<BillModel> bills;
        bills << bill("b1", 101, Timestamp::fromDateTime(local(2026, 3, 5, 9, 5)));
        // The items add up to 2 x 30 + 15 = 75. The received 100 is more than that and must be
        // exported as it is, not cut to the total.
        BillModel comma = bill("b2", 102, Timestamp::fromDateTime(local(2026, 3, 5, 10, 30)));
        comma.items = {line("Tea, large", 2, 30), line("Samosa", 1, 15)};
        comma.total = 75;
        comma.receivedAmount = 100;
        bills << comma;
        BillModel lineBreak = bill("b3", 103, Timestamp::fromDateTime(local(2026, 3, 5, 12, 0)));
        lineBreak.items = {line("Thali\nwith rice", 1, 180.5)};
        lineBreak.total = 180.5;
        bills << lineBreak;
        // No received amount is set, which has to give an empty cell and not 0.00.
        BillModel hindi = bill("b4", 104, Timestamp::fromDateTime(local(2026, 3, 5, 13, 45)));
        hindi.items = {line("मसाला चाय", 3, 25)};
        hindi.total = 75;
        hindi.customerName = "रमेश";
        bills << hindi;
        BillModel upi = bill("b5", 105, Timestamp::fromDateTime(local(2026, 3, 5, 15, 50)));
        upi.paymentMethod = PaymentMethod::upi;
        // The quotes in the name have to be escaped in the CSV for the row to read back unchanged.
        upi.customerName = "Asha \"Didi\"";
        upi.customerId = "c9";
        upi.total = 40;
        upi.receivedAmount = 40;
        bills << upi;
        return bills;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        // The time is set before start(), so the store already starts at 18:00 on 5 March, later
        // than all of the fixture bills.
        m_store->clock.set(local(2026, 3, 5, 18, 0));
        m_store->start();
        m_documents = std::make_unique<TemporaryDocumentsFolder>();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init().
        m_documents.reset();
        m_store.reset();
    }

    void periods_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("range");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("endIncluded");
        const QDateTime now = local(2026, 3, 5, 15, 50);
        // The ranges that run up to now include their end, so a bill made at this very moment
        // still belongs to them.
        QTest::newRow("today") << now << int(ExportRange::today) << local(2026, 3, 5) << now << true;
        QTest::newRow("last 7 days: today and seven before")
            << now << int(ExportRange::last7Days) << local(2026, 2, 26) << now << true;
        // Five days back from 5 March reach the end of February, and 25 more of its 28 days lead
        // to 3 February. The start is midnight of that day, not 15:50.
        QTest::newRow("last 30 days") << now << int(ExportRange::last30Days) << local(2026, 2, 3) << now << true;
        QTest::newRow("last 90 days") << now << int(ExportRange::last90Days) << local(2025, 12, 5) << now << true;
        QTest::newRow("this month") << now << int(ExportRange::thisMonth) << local(2026, 3, 1) << now << true;
        // The end is midnight of the first day of the current month and is itself excluded, so no
        // last moment of February has to be named.
        QTest::newRow("last month") << now << int(ExportRange::lastMonth) << local(2026, 2, 1) << local(2026, 3, 1)
                                    << false;
        // Going back a month from January must also go back a year.
        QTest::newRow("last month on 1 January") << local(2026, 1, 1, 0, 30) << int(ExportRange::lastMonth)
                                                 << local(2025, 12, 1) << local(2026, 1, 1) << false;
        QTest::newRow("last month on 1 March of a leap year") << local(2024, 3, 1, 9, 0) << int(ExportRange::lastMonth)
                                                              << local(2024, 2, 1) << local(2024, 3, 1) << false;
        // All time has a fixed start and does not look for the oldest bill.
        QTest::newRow("all time") << now << int(ExportRange::allTime) << local(2020, 1, 1) << now << true;
    }
    void periods()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, range);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, endIncluded);
        const ExportPeriod period = exportRangeDateRange(ExportRange(range), Timestamp::fromDateTime(now));
        QCOMPARE(period.start.toDateTime(), start);
        QCOMPARE(period.end.toDateTime(), end);
        QCOMPARE(period.endIncluded, endIncluded);
    }

    void labelsAndFormats()
    {
        QCOMPARE(exportRangeLabel(ExportRange::last30Days), QString("Last 30 days"));
        QCOMPARE(exportRangeLabel(ExportRange::allTime), QString("All time"));
        QCOMPARE(exportFormatLabel(ExportFormat::json), QString("JSON"));
        QCOMPARE(exportFormatExtension(ExportFormat::csv), QString("csv"));
        QCOMPARE(exportFormatDescription(ExportFormat::csv), QString("Spreadsheet format for Excel/Sheets"));
        QCOMPARE(exportFormatDescription(ExportFormat::json), QString("Raw data backup"));
    }

    void lastMonthKeepsItsLastSecondWhole()
    {
        m_store->clock.set(local(2024, 3, 1, 9, 0));
        // One microsecond before February begins, so it must stay out, while the next bill at
        // exactly midnight is in.
        seedBill(bill("jan", 1, Timestamp::fromMicroseconds(Timestamp::fromDateTime(local(2024, 2, 1)).microsecondsSinceEpoch() - 1)));
        seedBill(bill("first", 2, Timestamp::fromDateTime(local(2024, 2, 1))));
        // Half a second after 23:59:59. A range that ended on that whole second would lose this
        // bill.
        seedBill(bill("last", 3, Timestamp::fromMicroseconds(Timestamp::fromDateTime(local(2024, 2, 29, 23, 59, 59)).microsecondsSinceEpoch() + 500000)));
        // Exactly on the excluded end, so this bill belongs to March.
        seedBill(bill("march", 4, Timestamp::fromDateTime(local(2024, 3, 1))));
        const ExportResult result = awaitTask(service().exportBillsToCSV(ExportRange::lastMonth));
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.billCount, qsizetype(2));
        const Rows rows = parseCsvRows(QString::fromUtf8(fileBytes(result.filePath)));
        // The header and two bills, the newest first, which puts number 3 above number 2.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).at(0), QString("3"));
        QCOMPARE(rows.at(1).at(2), QString("23:59"));
        QCOMPARE(rows.at(2).at(0), QString("2"));
    }

    void csvReadsBackCellForCell()
    {
        for (const BillModel& b : fixtureBills())
            seedBill(b);
        const ExportResult result = awaitTask(service().exportBillsToCSV(ExportRange::today));
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.billCount, qsizetype(5));
        QCOMPARE(result.format, ExportFormat::csv);
        // The name is made of the range's label and the clock's milliseconds. The clock stands
        // still during the export, so the test can work out the same name afterwards.
        const QString expectedPath = m_documents->path() + "/Quelmo Direvoridav_Exports/bills_Today_" +
                                     QString::number(m_store->clock.nowMilliseconds()) + ".csv";
        QCOMPARE(result.filePath, expectedPath);
        const QByteArray bytes = fileBytes(result.filePath);
        // The UTF-8 byte order mark lets Excel recognise the encoding; without it the Devanagari
        // text could show as garbage.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Rows are separated by line breaks and the last row has none after it, so no empty row
        // follows.
        QVERIFY(!bytes.endsWith("\r\n"));
        // The rows run opposite to the order of seeding, from 105 down to 101. Amounts have two
        // decimals, so 180.5 becomes 180.50, and the line break inside the thali's name stays
        // within its cell.
        QCOMPARE(parseCsvRows(QString::fromUtf8(bytes)),
                 (Rows{{"Bill Number", "Date", "Time", "Items", "Total", "Payment Method", "Customer", "Received Amount"},
                       {"105", "2026-03-05", "15:50", "Tea x2", "40.00", "upi", "Asha \"Didi\"", "40.00"},
                       {"104", "2026-03-05", "13:45", "मसाला चाय x3", "75.00", "cash", "रमेश", ""},
                       {"103", "2026-03-05", "12:00", "Thali\nwith rice x1", "180.50", "cash", "", ""},
                       {"102", "2026-03-05", "10:30", "Tea, large x2; Samosa x1", "75.00", "cash", "", "100.00"},
                       {"101", "2026-03-05", "09:05", "Tea x2", "40.00", "cash", "", ""}}));
        // Parsing hides how a cell was written, so the quotes around the cell with commas are
        // checked in the raw bytes.
        QVERIFY(bytes.contains("\"Tea, large x2; Samosa x1\""));
        // A CSV export that succeeds records the clock's time, written with six decimals.
        QCOMPARE(m_store->context->offlineStorage().getSetting<QString>("last_export_time", QString()),
                 QString("2026-03-05T18:00:00.000000"));
    }

    void textCellsThatLookLikeFormulasAreGuarded()
    {
        BillModel b = bill("f1", 1, Timestamp::fromDateTime(local(2026, 3, 5, 11, 0)));
        b.customerName = "=HYPERLINK(\"http://x\")";
        // Both items share one cell, so only the first character of the joined text matters:
        // "@cmd" gets the apostrophe and "+1 extra" in the middle does not.
        b.items = {line("@cmd", 1, 10), line("+1 extra", 1, 0)};
        b.total = -5;
        seedBill(b);
        const ExportResult result = awaitTask(service().exportBillsToCSV(ExportRange::today));
        QVERIFY2(result.success, qPrintable(result.error));
        const Rows rows = parseCsvRows(QString::fromUtf8(fileBytes(result.filePath)));
        QCOMPARE(rows.at(1).at(3), QString("'@cmd x1; +1 extra x1"));
        QCOMPARE(rows.at(1).at(6), QString("'=HYPERLINK(\"http://x\")"));
        // The total is a number, not text, so it keeps its leading minus without an apostrophe and
        // still works in a sum.
        QCOMPARE(rows.at(1).at(4), QString("-5.00"));
    }

    void jsonBackupMatchesItsGoldenFile()
    {
        for (const BillModel& b : fixtureBills())
            seedBill(b);
        const ExportResult result = awaitTask(service().exportBillsToJSON(ExportRange::thisMonth));
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.format, ExportFormat::json);
        QCOMPARE(result.billCount, qsizetype(5));
        // Unlike the CSV name, the backup's name leaves out the range.
        QCOMPARE(QFileInfo(result.filePath).fileName(), "bills_backup_" + QString::number(m_store->clock.nowMilliseconds()) + ".json");
        const QByteArray written = fileBytes(result.filePath);
        // The golden file depends on fixtureBills(): changing a bill there means changing this
        // file too.
        QFile golden(testPath(EXPORT_GOLDEN_DIR) + "/bills_backup.json");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // Line by line, so a difference names its line.
        QCOMPARE(QString::fromUtf8(written).split('\n'), QString::fromUtf8(golden.readAll()).split('\n'));
        // JSON text is exchanged without a byte order mark, and some parsers reject one.
        QVERIFY(!written.startsWith("\xEF\xBB\xBF"));
        // The fallback "none" comes back, which shows that a backup leaves the last export time
        // alone.
        QCOMPARE(m_store->context->offlineStorage().getSetting<QString>("last_export_time", "none"), QString("none"));
    }

    void everyBillOfTheRangeIsWritten()
    {
        const qint64 start = Timestamp::fromDateTime(local(2026, 3, 1, 8, 0)).microsecondsSinceEpoch();
        // One bill a minute from 08:00 on 1 March: the last, 1199 minutes later, falls at 03:59 on
        // 2 March, well inside the month. A read that stopped after a first page would return
        // fewer than 1200.
        for (int i = 0; i < 1200; ++i)
            seedBill(bill(QString("bill_%1").arg(i, 4, 10, QChar('0')), i + 1, Timestamp::fromMicroseconds(start + qint64(i) * 60000000)));
        const ExportResult result = awaitTask(service().exportBillsToCSV(ExportRange::thisMonth));
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.billCount, qsizetype(1200));
        const Rows rows = parseCsvRows(QString::fromUtf8(fileBytes(result.filePath)));
        QCOMPARE(rows.size(), 1201);
        QCOMPARE(rows.at(1).at(0), QString("1200"));
        QCOMPARE(rows.last().at(0), QString("1"));
    }

    void nothingToWrite()
    {
        // The only bill is from 1 February, outside today. An empty range counts as a failure with
        // its own message, and not even the exports folder is created.
        seedBill(bill("old", 1, Timestamp::fromDateTime(local(2026, 2, 1, 10, 0))));
        const ExportResult result = awaitTask(service().exportBillsToJSON(ExportRange::today));
        QVERIFY(!result.success);
        QCOMPARE(result.error, QString("No bills found in the selected date range"));
        QVERIFY(!QDir(m_documents->path() + "/Quelmo Direvoridav_Exports").exists());
    }

    void aFailedReadSaysSo()
    {
        seedBill(bill("b1", 1, Timestamp::fromDateTime(local(2026, 3, 5, 10, 0))));
        // Makes each query on a path ending in "/bills" fail. The error must carry the cloud's
        // reason and must not be mistaken for a range without bills.
        m_store->cloud->failQuery = [](const QString& path) { return path.endsWith("/bills"); };
        const ExportResult result = awaitTask(service().exportBillsToCSV(ExportRange::today));
        QVERIFY(!result.success);
        QCOMPARE(result.error, QString("Could not read the bills: The service is currently unavailable."));
    }

    void anUnwritableFolderFailsWithItsReason()
    {
        seedBill(bill("b1", 1, Timestamp::fromDateTime(local(2026, 3, 5, 10, 0))));
        // A plain file takes the name of the exports folder, so the folder cannot be created. This
        // works whatever permissions the test runs with.
        QFile blocker(m_documents->path() + "/Quelmo Direvoridav_Exports");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const ExportResult result = awaitTask(service().exportBillsToCSV(ExportRange::today));
        QVERIFY(!result.success);
        QVERIFY2(result.error.contains("Quelmo Direvoridav_Exports"), qPrintable(result.error));
        QCOMPARE(m_store->context->offlineStorage().getSetting<QString>("last_export_time", "none"), QString("none"));
    }
};

QTEST_GUILESS_MAIN(TestDataExportService)
#include "tst_data_export_service.moc"
