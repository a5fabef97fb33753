/*
 * Drives the product CSV service through a fake file picker: import tests hand it bytes or a
 * fixture, and export tests look at what was saved. Both directions meet in one list of four
 * products, which must export to exactly the bytes of exported.csv and read back with the same
 * values. The picker is shared by all tests and therefore reset before each one. The clock stands
 * still, so file names and creation times can be compared exactly.
 */
#include "core/services/product_csv_service.h"
#include "features/products/product_names.h"
#include "support/fake_clock.h"
#include "support/fake_files.h"
#include "support/database_test_support.h"
#include "support/test_paths.h"

#include <QFile>
#include <QTest>

namespace {
// A file that cannot be opened gives a text instead of no bytes, so a wrong path shows in the
// failed comparison and does not pass for an empty CSV.
QByteArray fixture(const QString& name)
{
    QFile file(testPath(PRODUCT_CSV_DIR) + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing fixture");
}

ProductModel product(const QString& name, double price, std::optional<double> cost, qint64 stock, ProductUnit unit,
                     std::optional<QString> barcode, std::optional<qint64> lowStock)
{
    ProductModel p;
    p.id = "p_" + name;
    p.name = name;
    p.price = price;
    p.purchasePrice = cost;
    p.stock = stock;
    p.unit = unit;
    p.barcode = barcode;
    p.lowStockAlert = lowStock;
    // The id and the category are filled in, but the round-trip test compares neither of them.
    p.category = "Ignored";
    return p;
}

// The products of exported.csv.
QList<ProductModel> exportedProducts()
{
    // The values cover what CSV makes difficult: a comma and a quote mark inside names, text
    // outside Latin script, a negative stock and missing optional values. A change here also needs
    // a change to exported.csv and to the names expected in files_data().
    return {product("Paneer Tikka", 180, 120.5, 12, ProductUnit::piece, QString("8901234567890"), 5),
            product("Tea, large", 20, std::nullopt, 0, ProductUnit::liter, std::nullopt, std::nullopt),
            product("5\" Pizza", 99.5, 60, -2, ProductUnit::dozen, std::nullopt, std::nullopt),
            product("मसाला चाय", 25, 10, 40, ProductUnit::kg, QString("ABC-1"), 10)};
}
}

// Products to and from CSV files: this program's own export, spreadsheets' files, files
// written by hand, and what each of their faults gives.
class TestProductCsv : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromMilliseconds(1767225600000)};
    // Works both ways: `picked`, `failure` and `savePath` steer the next call, while `saves` and
    // `pickedExtensions` record what the service asked for.
    FakeFilePicker m_files;

    // Sends the bytes through the picker, so the whole import runs as it does for a user's file.
    // The temporary service lives until the end of the full expression, which is after awaitTask()
    // has finished with it.
    CsvImportResult import(const QByteArray& bytes)
    {
        m_files.picked = PickedFile{"products.csv", bytes};
        return awaitTask(ProductCsvService(&m_files, m_clock).importProducts());
    }

private slots:
    // Qt Test calls this before each test and each data row, so a failure or a cleared path set by
    // one test does not reach the next.
    void init()
    {
        m_files.picked.reset();
        m_files.failure.clear();
        m_files.savePath = "/exports/saved.csv";
        m_files.saves.clear();
        m_files.pickedExtensions.clear();
    }

    void files_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("this program's export")
            << "exported.csv" << QStringList{"Paneer Tikka", "Tea, large", "5\" Pizza", "मसाला चाय"} << 0 << QStringList();
        QTest::newRow("a spreadsheet's file") << "spreadsheet.csv" << QStringList{"Veg Thali", "Cold Coffee"} << 0
                                              << QStringList();
        QTest::newRow("LF only") << "lf_only.csv" << QStringList{"Tea", "Coffee"} << 0 << QStringList();
        QTest::newRow("lone CR") << "lone_cr.csv" << QStringList{"Tea", "Coffee"} << 0 << QStringList();
        // The quoted name takes up two lines of text, yet the bad row is still Row 2: rows are
        // counted as records after the header, not as lines.
        QTest::newRow("quoted line break before a bad row")
            << "quoted_break.csv" << QStringList{"Thali\nwith rice", "Lassi"} << 1
            << QStringList{"Row 2: Invalid price \"abc\""};
        QTest::newRow("Hindi and Telugu names") << "hindi.csv" << QStringList{"पनीर टिक्का", "మసాలా దోశ"} << 0
                                                << QStringList();
        // A byte that is not valid UTF-8 becomes the replacement character U+FFFD, and the row is
        // still taken without an error.
        QTest::newRow("Latin-1 bytes") << "latin1.csv" << QStringList{QString("Caf") + QChar(0xFFFD) + " Latte"} << 0
                                       << QStringList();
        QTest::newRow("headers in capitals, reordered, extra") << "headers.csv" << QStringList{"Tea"} << 0
                                                               << QStringList();
        // A missing column is a fault of the whole file, so there is one message without a row
        // number and the skipped count stays 0.
        QTest::newRow("semicolons") << "semicolon.csv" << QStringList() << 0
                                    << QStringList{"CSV must have \"name\" and \"price\" columns"};
        QTest::newRow("header only") << "header_only.csv" << QStringList() << 0 << QStringList();
        // The mark alone does not count as content, so this is an error, while a file with just a
        // header is a valid list of no products.
        QTest::newRow("byte-order mark only") << "bom_only.csv" << QStringList() << 0 << QStringList{"Empty CSV file"};
        // Nine rows are skipped but only six messages are given, so the length of `errors` cannot
        // stand for the number of skipped rows. "1e999" is refused because it is too large for a
        // double.
        QTest::newRow("prices") << "prices.csv" << QStringList{"G", "I"} << 9
                                << QStringList{"Row 1: Invalid price \"₹120\"", "Row 2: Invalid price \"1,200\"",
                                               "Row 3: Invalid price \"NaN\"", "Row 4: Invalid price \"-5\"",
                                               "Row 5: Invalid price \"Infinity\"", "Row 6: Invalid price \"1e999\""};
        QTest::newRow("units") << "units.csv" << QStringList{"A", "B", "C", "D", "E", "F", "G"} << 0 << QStringList();
    }
    void files()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(int, skipped);
        QFETCH(QStringList, errors);
        const CsvImportResult result = import(fixture(file));
        QCOMPARE(namesOf(result.products), names);
        QCOMPARE(result.skippedRows, qsizetype(skipped));
        QCOMPARE(result.errors, errors);
        QCOMPARE(result.hasErrors(), !errors.isEmpty());
        QCOMPARE(m_files.pickedExtensions.last(), QStringList{"csv"});
    }

    // 5,000 rows whose 2,500th opens a quote that never closes: the rows before it are taken, and
    // the result names where reading stopped and how many rows it did not read.
    void aFileThatStopsHalfWaySaysSo()
    {
        QByteArray bytes = "name,price\n";
        for (int row = 1; row <= 5000; ++row)
            bytes += row == 2500 ? QByteArray("\"Broken Dosa,80\n") : "Dish " + QByteArray::number(row) + ",100\n";
        const CsvImportResult result = import(bytes);
        QCOMPARE(result.products.size(), qsizetype(2499));
        QCOMPARE(result.products.last().name, QString("Dish 2499"));
        // The broken row is counted among the unread rows and not as skipped: 2499 taken and 2501
        // unread make up the 5000.
        QCOMPARE(result.skippedRows, qsizetype(0));
        QCOMPARE(result.errors,
                 QStringList{"Row 2500: a quote is never closed, so reading stopped there; 2501 rows were not read"});
        QVERIFY(result.hasErrors());
    }

    void recordsOfARow()
    {
        const CsvImportResult result = import(fixture("headers.csv"));
        QCOMPARE(result.products.size(), 1);
        const ProductModel& tea = result.products.first();
        // The import gives out no id, so its products cannot be told apart by id.
        QVERIFY(tea.id.isEmpty());
        QCOMPARE(tea.price, 20.0);
        QCOMPARE(tea.stock, qint64(5));
        QCOMPARE(tea.lowStockAlert, std::optional<qint64>(2));
        QCOMPARE(tea.purchasePrice, std::optional<double>(8));
        QCOMPARE(tea.unit, ProductUnit::piece);
        QCOMPARE(tea.barcode, std::optional<QString>());
        // The creation time comes from the clock given to the service, which does not move during
        // the test.
        QCOMPARE(tea.createdAt, m_clock.now());
        QVERIFY(tea.isAvailable);
        QVERIFY(tea.showInQrMenu);
        QVERIFY(!tea.isSpecial);
        QCOMPARE(tea.dietaryTag, DietaryTag::none);
        QCOMPARE(tea.spiceLevel, SpiceLevel::na);
        QVERIFY(!tea.category && !tea.imageUrl && !tea.updatedAt);
    }

    void unitsStockAndThresholds()
    {
        const CsvImportResult result = import(fixture("units.csv"));
        QList<ProductUnit> units;
        for (const ProductModel& p : result.products)
            units << p.unit;
        // An unrecognised unit does not cost the row: it is kept as `unknown`, and files() expects
        // all seven names with none skipped. The parentheses around the list keep the preprocessor
        // from splitting the macro's arguments at the commas.
        QCOMPARE(units, (QList<ProductUnit>{ProductUnit::piece, ProductUnit::liter, ProductUnit::dozen, ProductUnit::unknown,
                                            ProductUnit::unknown, ProductUnit::unknown, ProductUnit::ml}));
        QCOMPARE(result.products.at(0).stock, qint64(0));
        QCOMPARE(result.products.at(0).lowStockAlert, std::optional<qint64>());
        QCOMPARE(result.products.at(1).stock, qint64(0));
        QCOMPARE(result.products.at(2).lowStockAlert, std::optional<qint64>(4));
    }

    void barcodes()
    {
        QCOMPARE(import(fixture("lf_only.csv")).products.first().barcode, std::optional<QString>());
        // A product without a barcode can come back in two ways, with no value or with an empty
        // string, and std::optional treats these as different.
        QCOMPARE(import(fixture("spreadsheet.csv")).products.first().barcode, std::optional<QString>(QString()));
        // The leading zeros survive because a barcode is read as text, not as a number.
        QCOMPARE(import(fixture("spreadsheet.csv")).products.last().barcode, std::optional<QString>("000123"));
    }

    void aNonFiniteCostReadsAsNone()
    {
        // A cost is judged more mildly than a price. NaN and an overflowing number leave the
        // product without a cost, and -3 is taken as it stands, while a price of NaN, 1e999 or -5
        // loses the whole row.
        const CsvImportResult result = import("name,price,purchasePrice\nA,10,NaN\nB,10,1e999\nC,10,-3\n");
        QCOMPARE(result.products.at(0).purchasePrice, std::optional<double>());
        QCOMPARE(result.products.at(1).purchasePrice, std::optional<double>());
        QCOMPARE(result.products.at(2).purchasePrice, std::optional<double>(-3));
    }

    void exportMatchesItsFixtureBytes()
    {
        ProductCsvService service(&m_files, m_clock);
        const std::optional<QString> path = awaitTask(service.exportToDownloads(exportedProducts()));
        QCOMPARE(path, std::optional<QString>(m_files.savePath));
        QCOMPARE(m_files.saves.size(), 1);
        const FakeFilePicker::Save& save = m_files.saves.first();
        QCOMPARE(save.title, QString("Save Products CSV"));
        // The number in the name is the clock's time in milliseconds, the value m_clock was set
        // to.
        QCOMPARE(save.suggestedName, QString("products_1767225600000.csv"));
        QCOMPARE(save.extensions, QStringList{"csv"});
        QCOMPARE(save.bytes, fixture("exported.csv"));
    }

    void anExportImportsBackUnchanged()
    {
        const QList<ProductModel> products = exportedProducts();
        ProductCsvService service(&m_files, m_clock);
        awaitTask(service.exportToDownloads(products));
        const CsvImportResult back = import(m_files.saves.first().bytes);
        // QCOMPARE leaves the test when it fails, so the loop below cannot index past the end of a
        // shorter list.
        QCOMPARE(back.products.size(), products.size());
        for (qsizetype i = 0; i < products.size(); ++i) {
            const ProductModel& was = products.at(i);
            const ProductModel& is = back.products.at(i);
            QCOMPARE(is.name, was.name);
            QCOMPARE(is.price, was.price);
            QCOMPARE(is.purchasePrice, was.purchasePrice);
            QCOMPARE(is.stock, was.stock);
            QCOMPARE(is.unit, was.unit);
            // A missing barcode may return as an empty string, so both count as equal here. The
            // other optional fields must match exactly.
            QCOMPARE(is.barcode.value_or(QString()), was.barcode.value_or(QString()));
            QCOMPARE(is.lowStockAlert, was.lowStockAlert);
        }
    }

    void aCancelledPickGivesNothing()
    {
        m_files.picked.reset();
        const CsvImportResult result = awaitTask(ProductCsvService(&m_files, m_clock).importProducts());
        // The result is the same as for a file with just a header, so a caller cannot tell a
        // cancelled pick from an import of nothing.
        QVERIFY(result.products.isEmpty());
        QCOMPARE(result.skippedRows, qsizetype(0));
        QVERIFY(result.errors.isEmpty());
    }

    void aFailedPickIsReported()
    {
        // A picker failure during import becomes an entry in `errors`, and no exception leaves
        // importProducts().
        m_files.failure = "Permission denied";
        const CsvImportResult result = awaitTask(ProductCsvService(&m_files, m_clock).importProducts());
        QCOMPARE(result.errors, QStringList{"Import failed: Permission denied"});
    }

    void aCancelledSaveGivesNoPath()
    {
        // An empty save path is the picker's way of saying that the user cancelled; the export
        // then returns no value and does not throw.
        m_files.savePath.clear();
        QCOMPARE(awaitTask(ProductCsvService(&m_files, m_clock).exportToDownloads(exportedProducts())), std::optional<QString>());
    }

    void aFailedSaveReachesTheCaller()
    {
        // Unlike an import, an export has no result to carry a message, so the exception itself
        // passes through and the caller must catch it.
        m_files.failure = "Disk full";
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(ProductCsvService(&m_files, m_clock).exportToDownloads(exportedProducts())));
    }
};

QTEST_GUILESS_MAIN(TestProductCsv)
#include "tst_product_csv.moc"
