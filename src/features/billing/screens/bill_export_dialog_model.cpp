/*
 * Drives the dialog that exports bills as CSV or JSON for a chosen range. open() sets the
 * defaults, the index setters pick from two fixed tables, and startExport() runs one export whose
 * outcome, good or bad, ends in report(). That closes the dialog first and then shows the text,
 * unless the dialog was dismissed meanwhile.
 */
#include "features/billing/screens/bill_export_dialog_model.h"

#include "core/modules/service_set.h"
#include "core/services/export/data_export_service.h"

namespace {

// rangeLabels() lists this table in order and setRangeIndex() looks up in it, so index 1 is
// last7Days in both and reordering moves labels and choices together.
constexpr std::array ranges{ExportRange::today,     ExportRange::last7Days, ExportRange::last30Days,
                            ExportRange::last90Days, ExportRange::thisMonth, ExportRange::lastMonth,
                            ExportRange::allTime};
constexpr std::array formats{ExportFormat::csv, ExportFormat::json};

}  // namespace

BillExportDialogModel::BillExportDialogModel(QObject* parent) : ScreenModel(parent) {}

BillExportDialogModel::BillExportDialogModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void BillExportDialogModel::attach(const ServiceSet* services)
{
    m_export = services ? services->find<DataExportService>() : nullptr;
    setStatus(m_export ? Status::Ready : Status::Failed, m_export ? QString() : QStringLiteral("Exports are not available here."));
}

void BillExportDialogModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit changed();
}

void BillExportDialogModel::report(const QString& text, bool failed)
{
    // After a dismissal the outcome ends here: the export itself is not stopped, only its message
    // is dropped.
    if (!m_open)
        return;
    m_open = false;
    emit changed();
    if (!m_messenger)
        return;
    SnackBarMessage shown;
    shown.text = text;
    shown.tone = failed ? SnackBarTone::error : SnackBarTone::standard;
    m_messenger->showSnackBar(shown);
}

QStringList BillExportDialogModel::rangeLabels()
{
    QStringList labels;
    for (const ExportRange range : ranges)
        labels << exportRangeLabel(range);
    return labels;
}

QStringList BillExportDialogModel::formatLabels()
{
    QStringList labels;
    for (const ExportFormat format : formats)
        labels << exportFormatLabel(format);
    return labels;
}

void BillExportDialogModel::setRangeIndex(int index)
{
    // Locked during an export, so the choice shown stays the one being written.
    if (m_exporting || index < 0 || index >= int(ranges.size()) || ranges[index] == m_range)
        return;
    m_range = ranges[index];
    emit changed();
}

void BillExportDialogModel::setFormatIndex(int index)
{
    if (m_exporting || index < 0 || index >= int(formats.size()) || formats[index] == m_format)
        return;
    m_format = formats[index];
    emit changed();
}

void BillExportDialogModel::open()
{
    m_range = ExportRange::last30Days;
    m_format = ExportFormat::csv;
    // report() leaves m_exporting set, so this reset is what lets a reopened dialog export again.
    m_exporting = false;
    m_open = true;
    emit changed();
}

QString BillExportDialogModel::resultText(const ExportResult& result)
{
    // The path is filled in last, so a "%1" inside it is left as it is.
    if (result.success)
        return QStringLiteral("✅ Exported %1 bills to %2").arg(result.billCount).arg(result.filePath);
    return QStringLiteral("❌ ") + result.error;
}

void BillExportDialogModel::startExport()
{
    if (m_exporting || !m_open)
        return;
    if (!m_export) {
        report(QStringLiteral("❌ ") + errorText(), true);
        return;
    }
    m_exporting = true;
    emit changed();
    // Whatever is not csv goes to the JSON export, so a new entry in formats needs its own branch
    // here.
    QCoro::Task<ExportResult> task =
        m_format == ExportFormat::csv ? m_export->exportBillsToCSV(m_range) : m_export->exportBillsToJSON(m_range);
    // Failure arrives in two ways, as a result with success false or through the error callback,
    // and both end in an error-toned report.
    run(
        std::move(task),
        [this](const ExportResult& result) { report(resultText(result), !result.success); },
        [this](const QString& error) { report(QStringLiteral("❌ ") + error, true); });
}

void BillExportDialogModel::dismiss()
{
    if (!m_open)
        return;
    m_open = false;
    emit changed();
}
