/*
 * Exports the bills of a chosen period to a CSV or JSON file in the exports folder. Both exports
 * follow one path: readBills fetches and sorts the bills or yields a failure, a formatter turns
 * them into text, and saveFile writes it and returns the path. The helpers report trouble by
 * throwing, and the export methods turn that into a failed ExportResult.
 */
#include "core/services/export/data_export_service.h"

#include "core/data/offline_storage_service.h"
#include "core/platform/documents_folder.h"
#include "core/utils/clock.h"
#include "core/utils/csv.h"
#include "core/utils/error_text.h"
#include "core/utils/local_iso_time.h"
#include "core/utils/ordered_json.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace {
const QString noBills = QStringLiteral("No bills found in the selected date range");

// Fixed notation with a dot whatever the system locale: 12.5 gives "12.50".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// Puts all items of a bill into one cell, for example "Tea x2; Bread x1".
QString itemsCell(const BillModel& bill)
{
    QStringList lines;
    for (const CartItem& item : bill.items)
        lines << item.name + QStringLiteral(" x") + QString::number(item.quantity);
    return lines.join(QStringLiteral("; "));
}

// Keys of the nested maps in the order their records write them; others follow by name.
QStringList orderedKeys(const QVariantMap& map)
{
    // A QVariantMap sorts its keys by name, so the wanted order has to be listed. A map with
    // brand, name, price and quantity comes out as name, price, quantity, brand.
    static const QStringList known{"productId", "name", "price", "quantity", "unit", "method", "amount",
                                   "reference", "hsnCode", "taxableAmount", "gstRate", "cgst", "sgst"};
    QStringList keys;
    for (const QString& key : known)
        if (map.contains(key))
            keys << key;
    for (const QString& key : map.keys())
        if (!keys.contains(key))
            keys << key;
    return keys;
}

// Declared ahead because backupObject and backupValue call each other to reach any depth.
QVariant backupValue(const QVariant& value);

// Writes exactly the keys given, in that order. A key missing from the map gets an invalid value,
// and a map entry not listed is left out.
OrderedJson::Object backupObject(const QVariantMap& map, const QStringList& keys)
{
    OrderedJson::Object object;
    for (const QString& key : keys)
        object.append({key, backupValue(map.value(key))});
    return object;
}

// Nested maps as objects in their records' key order.
QVariant backupValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        return QVariant::fromValue(backupObject(map, orderedKeys(map)));
    }
    if (value.typeId() == QMetaType::QVariantList) {
        // Works on a copy of the list, so the bill's own data is not changed.
        QVariantList list = value.toList();
        for (QVariant& element : list)
            element = backupValue(element);
        return list;
    }
    return value;
}
}

// Builds one heading row and one row per bill; the cells must stay in the order of the headings.
// Date, items and customer are texts, so they pass through Csv::guardFormula, while the number and
// amount cells are formatted here.
QString DataExportService::billsCsv(const QList<BillModel>& bills)
{
    QList<QStringList> rows;
    rows.reserve(bills.size() + 1);
    rows << QStringList{"Bill Number", "Date", "Time", "Items", "Total", "Payment Method", "Customer", "Received Amount"};
    for (const BillModel& bill : bills) {
        const QTime time = bill.createdAt.toDateTime().time();
        // The time is padded to two digits each, so 9:05 becomes "09:05". A missing received
        // amount leaves its cell empty, which keeps it apart from a received 0.00.
        rows << QStringList{QString::number(bill.billNumber),
                            Csv::guardFormula(bill.date),
                            QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0')),
                            Csv::guardFormula(itemsCell(bill)),
                            twoDecimals(bill.total),
                            bill.paymentMethodName(),
                            Csv::guardFormula(bill.customerName.value_or(QString())),
                            bill.receivedAmount ? twoDecimals(*bill.receivedAmount) : QString()};
    }
    return Csv::table(rows);
}

// The key list is passed along with each map because the map alone would lose the record's field
// order.
QString DataExportService::billsJson(const QList<BillModel>& bills)
{
    QVariantList objects;
    objects.reserve(bills.size());
    for (const BillModel& bill : bills)
        objects.append(QVariant::fromValue(backupObject(bill.toMap(), bill.toMapKeys())));
    return OrderedJson::encode(objects);
}

QCoro::Task<QList<BillModel>> DataExportService::billsInRange(ExportRange range)
{
    const ExportPeriod period = exportRangeDateRange(range, m_clock.now());
    QList<BillModel> bills = co_await m_storage.bills().getAllBillsBetween(period.start, period.end, period.endIncluded);
    // Newest first; being stable, the sort keeps bills with the same creation time in the order
    // the storage returned them.
    std::stable_sort(bills.begin(), bills.end(),
                     [](const BillModel& a, const BillModel& b) { return a.createdAt > b.createdAt; });
    co_return QList<BillModel>(bills);
}

// An empty optional means success, with the bills placed in the caller's list. That list is held
// by reference across the wait, so it must outlive the task; both exports await it at once with a
// local list. A period without bills counts as a failure, so no empty file is written.
QCoro::Task<std::optional<ExportResult>> DataExportService::readBills(ExportRange range, QList<BillModel>& bills)
{
    try {
        bills = co_await billsInRange(range);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        qDebug().noquote() << "Error getting bills: " + error;
        co_return ExportResult::failure(QStringLiteral("Could not read the bills: ") + error);
    }
    if (bills.isEmpty())
        co_return ExportResult::failure(noBills);
    co_return std::nullopt;
}

// Returns the full path of the written file and throws on any failure, so it must be called inside
// the exporter's try block.
QString DataExportService::saveFile(const QString& name, const QString& extension, const QString& content) const
{
    const QString documents = m_documents.path();
    if (documents.isEmpty())
        throw std::runtime_error("The documents folder is not known");
    const QString folder = documents + QLatin1Char('/') + QString::fromLatin1(exportsFolderName);
    // mkpath also succeeds when the folder already exists, so repeated exports need no separate
    // check.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("Cannot create the folder " + folder).toStdString());
    const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
    const QByteArray bytes = extension == QLatin1String("csv") ? csvToBytes(content) : content.toUtf8();
    // QSaveFile writes to a temporary file and puts it in place on commit. If a step fails, no
    // half-written export is left under the final name.
    QSaveFile file(path);
    // The steps run left to right and stop at the first failure; a short write counts as one, so
    // commit is reached only with all bytes written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error((path + QStringLiteral(": ") + file.errorString()).toStdString());
    return path;
}

QCoro::Task<ExportResult> DataExportService::exportBillsToCSV(ExportRange range)
{
    QList<BillModel> bills;
    const std::optional<ExportResult> failed = co_await readBills(range, bills);
    if (failed)
        co_return ExportResult(*failed);
    try {
        // Spaces in the range label become underscores, and the milliseconds keep the names of
        // successive exports apart.
        const QString name = QStringLiteral("bills_") + exportRangeLabel(range).replace(QLatin1Char(' '), QLatin1Char('_')) +
                             QLatin1Char('_') + QString::number(m_clock.nowMilliseconds());
        const QString path = saveFile(name, exportFormatExtension(ExportFormat::csv), billsCsv(bills));
        const QString key = QStringLiteral("last_export_time");
        const QVariant exportedAt = localIsoText(m_clock.now());
        // Stored only once the file is written, so a failed save leaves the earlier export time in
        // place.
        co_await m_storage.saveSetting(key, exportedAt);
        co_return ExportResult{true, path, bills.size(), ExportFormat::csv, {}};
    } catch (...) {
        co_return ExportResult::failure(errorText(std::current_exception()));
    }
}

// Differs from the CSV export in two ways: the file name does not carry the range, and
// "last_export_time" is not updated.
QCoro::Task<ExportResult> DataExportService::exportBillsToJSON(ExportRange range)
{
    QList<BillModel> bills;
    const std::optional<ExportResult> failed = co_await readBills(range, bills);
    if (failed)
        co_return ExportResult(*failed);
    try {
        const QString name = QStringLiteral("bills_backup_")
 + QString::number(m_clock.nowMilliseconds());
        const QString path = saveFile(name, exportFormatExtension(ExportFormat::json), billsJson(bills));
        co_return ExportResult{true, path, bills.size(), ExportFormat::json, {}};
    } catch (...) {
        co_return ExportResult::failure(errorText(std::current_exception()));
    }
}
