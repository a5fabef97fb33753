/*
 * Turns a picked CSV file into product records, and product records into a CSV file. Importing
 * decodes the bytes as UTF-8, drops a byte order mark and hands the text to parseCsv, which finds
 * columns by heading and carries on past bad rows while it collects errors. Exporting builds the
 * whole text before it opens the save dialog. Import failures come back inside the result, whereas
 * export failures are logged and thrown on.
 */
#include "core/services/product_csv_service.h"

#include "core/platform/file_picker.h"
#include "core/utils/clock.h"
#include "core/utils/csv.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QHash>
#include <cmath>
#include <stdexcept>

namespace {
const QString nameColumn = QStringLiteral("name");
const QString priceColumn = QStringLiteral("price");

// A price is a finite number that is not negative.
std::optional<double> readPrice(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// Unlike readPrice, this lets negative numbers through; an empty or unreadable text gives nothing.
std::optional<double> readReal(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Takes base-10 integers only: "12" gives 12, while "12.5" and an empty cell give nothing.
std::optional<qint64> readWhole(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Each sought column at the first place its lower-cased, trimmed header cell stands.
QHash<QString, qsizetype> columnsOf(const QStringList& header)
{
    QHash<QString, qsizetype> columns;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString key = header.at(i).trimmed().toLower();
        // The first of two equal headings wins: for "name,price,Name" the key "name" stays at 0.
        if (!columns.contains(key))
            columns.insert(key, i);
    }
    return columns;
}
}

// Both callers use this inside their try block, so missing dialogs become an error line on import
// and a logged, rethrown exception on export.
FilePicker& ProductCsvService::files() const
{
    if (!m_files)
        throw std::runtime_error("This system has no file dialogs");
    return *m_files;
}

CsvImportResult ProductCsvService::parseCsv(const QString& text) const
{
    CsvImportResult result;
    const CsvReading reading = readCsv(text);
    const QList<QStringList>& rows = reading.rows;
    if (rows.isEmpty()) {
        result.errors << QStringLiteral("Empty CSV file");
        return result;
    }
    const QHash<QString, qsizetype> columns = columnsOf(rows.constFirst());
    if (!columns.contains(nameColumn) || !columns.contains(priceColumn)) {
        result.errors << QStringLiteral("CSV must have \"name\" and \"price\" columns");
        return result;
    }
    // Taken once, so all products of one import share the same creation time.
    const Timestamp parsedAt = m_clock.now();
    // A quote that never closes took the rest of the file into one cell: nothing from its row on is read.
    const qsizetype readRows = reading.stoppedAtRow.value_or(rows.size());
    // Row 0 is the header, so i is also the row number shown in the error lines.
    for (qsizetype i = 1; i < readRows; ++i) {
        const QStringList& row = rows.at(i);
        // Gives the trimmed cell, or an empty text when the column is absent or the row is too
        // short to reach it. Columns must be asked for in lower case, because columnsOf stores its
        // keys that way.
        const auto cell = [&](const QString& column) {
            const qsizetype at = columns.value(column, -1);
            return at >= 0 && at < row.size() ? row.at(at).trimmed() : QString();
        };
        const QString name = cell(nameColumn);
        const QString priceText = cell(priceColumn);
        // A row without a name or price counts as skipped but adds no error line, unlike a price
        // that is present and unreadable.
        if (row.isEmpty() || name.isEmpty() || priceText.isEmpty()) {
            ++result.skippedRows;
            continue;
        }
        const std::optional<double> price = readPrice(priceText);
        if (!price) {
            result.errors << QStringLiteral("Row %1: Invalid price \"%2\"").arg(i).arg(priceText);
            ++result.skippedRows;
            continue;
        }
        ProductModel product;
        product.name = name;
        product.price = *price;
        // The optional numbers do not reject a row: an unreadable purchase price or alert level
        // stays unset, and a stock of "abc" becomes 0.
        product.purchasePrice = readReal(cell(QStringLiteral("purchaseprice")));
        product.stock = readWhole(cell(QStringLiteral("stock"))).value_or(0);
        product.lowStockAlert = readWhole(cell(QStringLiteral("lowstockalert")));
        if (columns.contains(QStringLiteral("barcode")))
            product.barcode = cell(QStringLiteral("barcode"));
        // Without a unit column the products count as pieces; with one, even an empty cell goes
        // through fromString.
        product.unit = columns.contains(QStringLiteral("unit"))
                           ? EnumTraits<ProductUnit>::fromString(cell(QStringLiteral("unit")))
                           : ProductUnit::piece;
        product.createdAt = parsedAt;
        result.products << product;
    }
    // Added after the loop because the stopping row lies behind the rows read, which keeps the
    // errors in row order. Products read before it are kept.
    if (reading.stoppedAtRow)
        result.errors << QStringLiteral("Row %1: a quote is never closed, so reading stopped there; %2 rows were not read")
                             .arg(*reading.stoppedAtRow)
                             .arg(reading.unreadLines);
    qDebug().noquote() << QStringLiteral("✅ Parsed %1 products, skipped %2").arg(result.products.size()).arg(result.skippedRows);
    return result;
}

QString ProductCsvService::productsToCsv(const QList<ProductModel>& products)
{
    QList<QStringList> rows;
    rows.reserve(products.size() + 1);
    // The headings come from the header constant, so the cells below must stay in its order; a
    // column added there needs a cell here.
    rows << header.split(Csv::separator);
    for (const ProductModel& p : products) {
        // Unset optional values become empty cells, and an import reads an empty purchase price or
        // alert level back as unset.
        rows << QStringList{p.name,
                            Csv::number(p.price),
                            p.purchasePrice ? Csv::number(*p.purchasePrice) : QString(),
                            QString::number(p.stock),
                            p.unitName(),
                            p.barcode.value_or(QString()),
                            p.lowStockAlert ? QString::number(*p.lowStockAlert) : QString()};
    }
    return Csv::table(rows);
}

QCoro::Task<CsvImportResult> ProductCsvService::importProducts()
{
    try {
        const QStringList extensions{QStringLiteral("csv")};
        const std::optional<PickedFile> picked = co_await files().pickFile(extensions);
        if (!picked)
            co_return CsvImportResult();
        // Bytes that are not UTF-8 come through with replacement characters, not as a failure.
        QString text = QString::fromUtf8(picked->bytes);
        // A mark left at the front would become part of the first heading, and a "name" column
        // standing there would not be found.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        co_return parseCsv(text);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        qDebug().noquote() << "❌ CSV import error: " + error;
        CsvImportResult failed;
        failed.errors << QStringLiteral("Import failed: ") + error;
        co_return failed;
    }
}

QCoro::Task<std::optional<QString>> ProductCsvService::exportToDownloads(QList<ProductModel> products)
{
    try {
        const QByteArray bytes = csvToBytes(productsToCsv(products));
        // The milliseconds make the suggested names of exports from different moments differ.
        const QString name = QStringLiteral("products_") + QString::number(m_clock.nowMilliseconds()) + QStringLiteral(".csv");
        const QString title = QStringLiteral("Save Products CSV");
        const QStringList extensions{QStringLiteral("csv")};
        const std::optional<QString> path = co_await files().saveFile(title, name, extensions, bytes);
        if (!path)
            co_return std::nullopt;
        qDebug().noquote() << "✅ Saved CSV to: " + *path;
        co_return std::optional<QString>(*path);
    } catch (...) {
        qDebug().noquote() << "❌ CSV save error: " + errorText(std::current_exception());
        // Thrown on because an empty optional already means that the user cancelled.
        throw;
    }
}
