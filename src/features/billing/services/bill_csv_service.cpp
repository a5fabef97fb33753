/*
 * Reads bills from a CSV file the user picks and reports them as rows, errors and a count of
 * skipped lines; it saves nothing itself. importBills gets the bytes and hands their text to
 * parse, which wraps parseRows so that an exception becomes an error entry. parseRows finds the
 * columns by header name, then reads each line through the cell, date, amount and payment helpers.
 * A bad line is skipped and the rest still count, while an empty file or a missing date or amount
 * column ends the import.
 */
#include "features/billing/services/bill_csv_service.h"

#include "core/platform/file_picker.h"
#include "core/utils/csv.h"
#include "core/utils/error_text.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {

QString rowError(int row, const char* what)
{
    return QStringLiteral("Row ") + QString::number(row) + QStringLiteral(": ") + QLatin1String(what);
}

// Keeps an absent customer or description apart from an empty text.
std::optional<QString> noneIfEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

BillCsvImportResult parseRows(const QString& text)
{
    BillCsvImportResult result;
    const QList<QStringList> rows = parseCsvRows(text);
    if (rows.isEmpty()) {
        result.errors << BillCsvService::emptyFile;
        return result;
    }
    QStringList headers;
    // Headers are trimmed and lowered to match the lower-case names below, so " Amount " is found
    // as "amount".
    for (const QString& name : rows.first())
        headers << name.trimmed().toLower();
    const int date = BillCsvService::headerIndex(headers, {QStringLiteral("date")});
    const int amount = BillCsvService::headerIndex(headers, {QStringLiteral("amount"), QStringLiteral("total")});
    const int payment =
        BillCsvService::headerIndex(headers, {QStringLiteral("payment_method"), QStringLiteral("payment")});
    const int customer =
        BillCsvService::headerIndex(headers, {QStringLiteral("customer_name"), QStringLiteral("details")});
    const int description = BillCsvService::headerIndex(headers, {QStringLiteral("description")});
    // Only these two columns are required; the others may be absent and keep index -1.
    if (date < 0 || amount < 0) {
        result.errors << BillCsvService::missingColumns;
        return result;
    }
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        // Counted from 1 with the header as row 1, so the first data line, i = 1, is reported as
        // row 2.
        const int number = int(i + 1);
        const std::optional<Timestamp> moment = BillCsvService::readDate(BillCsvService::cell(row, date));
        const std::optional<double> rupees = BillCsvService::readAmount(BillCsvService::cell(row, amount));
        // readAmount accepts "0", so zero is turned away here.
        if (!moment || !rupees || *rupees <= 0) {
            result.errors << rowError(number, "date must be YYYY-MM-DD and amount must be greater than zero.");
            ++result.skipped;
            continue;
        }
        // No payment column means cash for every line. With the column present, an empty cell is
        // unknown and the line is skipped.
        const PaymentMethod method =
            payment < 0 ? PaymentMethod::cash : BillCsvService::paymentMethod(BillCsvService::cell(row, payment));
        if (method == PaymentMethod::unknown) {
            result.errors << rowError(number, "unsupported payment value.");
            ++result.skipped;
            continue;
        }
        result.rows.append({*moment, *rupees, method, noneIfEmpty(BillCsvService::cell(row, customer)),
                            noneIfEmpty(BillCsvService::cell(row, description))});
    }
    return result;
}

}  // namespace

QCoro::Task<BillCsvImportResult> BillCsvService::importBills() const
{
    BillCsvImportResult result;
    try {
        if (!m_files)
            throw std::runtime_error("This device has no file picker.");
        QStringList extensions{QStringLiteral("csv")};
        const std::optional<PickedFile> picked = co_await m_files->pickFile(std::move(extensions));
        // A closed picker is no failure: the result has neither rows nor errors.
        if (!picked)
            co_return result;
        result = parse(QString::fromUtf8(picked->bytes));
    } catch (...) {
        // Starts from a fresh result, so a failed import carries its one error and nothing else.
        result = BillCsvImportResult();
        result.errors << QStringLiteral("Import failed: ") + errorText(std::current_exception());
    }
    co_return result;
}

BillCsvImportResult BillCsvService::parse(const QString& text)
{
    try {
        return parseRows(text);
    } catch (...) {
        BillCsvImportResult failed;
        failed.errors << QStringLiteral("CSV parse error: ") + errorText(std::current_exception());
        return failed;
    }
}

QString BillCsvService::cell(const QStringList& row, int index)
{
    // Covers both a missing column, index -1, and a line shorter than the header; either reads as
    // empty.
    if (index < 0 || index >= row.size())
        return {};
    const QString text = row.at(index).trimmed();
    // The bills export writes "'=Tea" for "=Tea", so a spreadsheet never runs it.
    static const QString formulaSigns = QStringLiteral("=+-@\t\r");
    // The apostrophe goes only before one of these signs, so "'=Tea" becomes "=Tea" while "'Tis"
    // and a lone apostrophe stay whole.
    if (text.size() > 1 && text.at(0) == QLatin1Char('\'') && formulaSigns.contains(text.at(1)))
        return text.mid(1);
    return text;
}

PaymentMethod BillCsvService::paymentMethod(const QString& word)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("cash"))
        return PaymentMethod::cash;
    // Bills know no separate card, wallet or net banking method here; all are counted as upi.
    if (w == QLatin1String("upi") || w == QLatin1String("card") || w == QLatin1String("wallet") ||
        w == QLatin1String("net banking"))
        return PaymentMethod::upi;
    if (w == QLatin1String("udhar") || w == QLatin1String("credit"))
        return PaymentMethod::udhar;
    return PaymentMethod::unknown;
}

int BillCsvService::headerIndex(const QStringList& headers, const QStringList& names)
{
    // The file's column order decides, not the order of names: with "total" before "amount", total
    // is used.
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (names.contains(headers.at(i)))
            return int(i);
    }
    return -1;
}

std::optional<Timestamp> BillCsvService::readDate(const QString& text)
{
    // Accepts "2024-05-01" and "20240501", optionally with a time, a fraction and a zone, as in
    // "2024-05-01T10:30:15.25+05:30". Anchored at both ends, so trailing text refuses the cell.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-?(\\d{2})-?(\\d{2})"
        "(?:[T ](\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
        "(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The digits are a fraction, not a count: "25" becomes 0.25 and so 250 ms. "9999" rounds to
    // 1000, which QTime would refuse, hence the cap at 999.
    const int milliseconds = m.captured(7).isEmpty() ? 0 : int(std::lround(QStringLiteral("0.%1").arg(m.captured(7)).toDouble() * 1000));
    // Time parts left out are captured as empty and read as 0, so a bare date means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), std::min(milliseconds, 999));
    // The pattern checks only digits; a 31 February or an hour of 25 is caught here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    // Without a zone the time is taken as the device's local time.
    if (zone.isEmpty())
        return Timestamp::fromDateTime(QDateTime(day, time));
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // For "+05:30" the digits are "0530", giving 5 * 3600 + 30 * 60 = 19800 seconds; "-05:30"
        // gives -19800.
        offset = (hours * 3600 + minutes * 60) * (zone.at(0) == QLatin1Char('-') ? -1 : 1);
    }
    return Timestamp::fromDateTime(QDateTime(day, time, QTimeZone(offset)));
}

std::optional<double> BillCsvService::readAmount(const QString& text)
{
    // Takes "250", "250." and ".5". Signs, exponents, currency marks and thousands commas are
    // refused, so "1,250" makes its line an error and is not misread as 1.
    static const QRegularExpression plain(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A run of digits too large for a double passes the pattern and is stopped here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
