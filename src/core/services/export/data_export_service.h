#pragma once
#include "core/services/export/export_range.h"
#include "domain/records/bill_model.h"

#include <QCoroTask>
#include <QList>

class Clock;
class DocumentsFolder;
class OfflineStorageService;

// Writes the store's bills of a period to the exports folder of the user's documents, as a
// spreadsheet table or a raw backup. It keeps no state; the exports never throw.
class DataExportService
{
public:
    static constexpr auto exportsFolderName = "Quelmo Direvoridav_Exports";

    DataExportService(OfflineStorageService& storage, const DocumentsFolder& documents, const Clock& clock)
        : m_storage(storage), m_documents(documents), m_clock(clock) {}

    QCoro::Task<ExportResult> exportBillsToCSV(ExportRange range);
    QCoro::Task<ExportResult> exportBillsToJSON(ExportRange range);

    // The table of the CSV export, header first, newest bill first.
    static QString billsCsv(const QList<BillModel>& bills);
    // The JSON backup: the bills' transfer forms, keys in written order, two-space indent.
    static QString billsJson(const QList<BillModel>& bills);

private:
    // Every bill of the period, newest first; a failed read throws.
    QCoro::Task<QList<BillModel>> billsInRange(ExportRange range);
    // Writes one file into the exports folder (made when missing) and returns its path. A
    // "csv" file gets the CSV bytes (byte-order mark), any other plain UTF-8.
    QString saveFile(const QString& name, const QString& extension, const QString& content) const;
    // The bills of the period, or the failure to report when there are none or they cannot be read.
    QCoro::Task<std::optional<ExportResult>> readBills(ExportRange range, QList<BillModel>& bills);

    OfflineStorageService& m_storage;
    const DocumentsFolder& m_documents;
    const Clock& m_clock;
};
