#pragma once
#include "core/data/db/timestamp.h"
#include "domain/records/payment_method.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class FilePicker;

// One past sale of a CSV file, checked.
struct ImportedBillRow
{
    Timestamp date;
    double amount = 0;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::optional<QString> customerName;
    std::optional<QString> description;

    friend bool operator==(const ImportedBillRow&, const ImportedBillRow&) = default;
};

// What a CSV file gave: its sales in file order, the rows refused and why, in file order.
struct BillCsvImportResult
{
    QList<ImportedBillRow> rows;
    int skipped = 0;
    QStringList errors;

    int imported() const { return int(rows.size()); }
};

// Turns a CSV file of past sales into checked rows: a header row naming a date and an amount
// column (in any order, any case) and one sale per later row. Amounts are plain decimals above
// zero, dates ISO 8601 days with an optional time and zone, local time without one.
class BillCsvService
{
public:
    static inline const QString emptyFile = QStringLiteral("CSV file is empty.");
    static inline const QString missingColumns = QStringLiteral("CSV must include date and amount columns.");

    explicit BillCsvService(FilePicker* files) : m_files(files) {}

    // Picks one ".csv" file and parses it; a cancelled pick gives an empty result, a failed
    // one the single error "Import failed: " and why.
    QCoro::Task<BillCsvImportResult> importBills() const;

    static BillCsvImportResult parse(const QString& text);
    // The cell's text trimmed, without the leading "'" that the export's formula guard puts
    // before a formula sign; "" past the row's end.
    static QString cell(const QStringList& row, int index);
    // The method a payment word names; unknown for a word that is not accepted.
    static PaymentMethod paymentMethod(const QString& word);
    // The leftmost of `headers` equal to one of `names`, -1 for none.
    static int headerIndex(const QStringList& headers, const QStringList& names);
    // An ISO 8601 day with an optional time and zone; local time without a zone.
    static std::optional<Timestamp> readDate(const QString& text);
    // A plain decimal: digits with an optional fraction, nothing else.
    static std::optional<double> readAmount(const QString& text);

private:
    FilePicker* m_files;
};
