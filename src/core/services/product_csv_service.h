#pragma once
#include "models/product_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

class Clock;
class FilePicker;

// What reading a products file gave: the records in file order, the data rows that gave none,
// and one error line per problem, in row order.
struct CsvImportResult
{
    QList<ProductModel> products;
    qsizetype skippedRows = 0;
    QStringList errors;

    bool hasErrors() const { return !errors.isEmpty(); }
};

// Products to and from the one CSV format of the program: an exported file imports again. It
// touches no database; the products screen saves what an import made.
class ProductCsvService
{
public:
    static inline const QString header = QStringLiteral("name,price,purchasePrice,stock,unit,barcode,lowStockAlert");

    // Without file dialogs (nullptr) every pick and save fails saying so.
    ProductCsvService(FilePicker* files, const Clock& clock) : m_files(files), m_clock(clock) {}

    // Lets the user pick a CSV file and reads it. Never throws: a cancelled pick gives an
    // empty result, a failed one the error "Import failed: " and the reason.
    QCoro::Task<CsvImportResult> importProducts();
    // Offers the file under "products_<ms>.csv" in the save dialog; the path, or nothing when
    // the user cancelled. Failures reach the caller.
    QCoro::Task<std::optional<QString>> exportToDownloads(QList<ProductModel> products);

    // The file's text read into records; rows are counted from the header as 0, so a quoted
    // line break moves no later row number.
    CsvImportResult parseCsv(const QString& text) const;
    static QString productsToCsv(const QList<ProductModel>& products);

private:
    FilePicker& files() const;

    FilePicker* m_files;
    const Clock& m_clock;
};
