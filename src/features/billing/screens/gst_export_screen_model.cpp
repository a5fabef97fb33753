/*
 * Holds one month and runs two jobs on it: generate() reads the GST totals and HSN breakdown for
 * display, and exportCsv() writes the month's bills to a file the user chooses. Each job is a
 * coroutine that gets the month by value and is started through run(), whose callbacks clear the
 * job's flag and emit changed(). The flags turn away a second call of a job that is still going,
 * and both jobs return at once while m_gst is null.
 */
#include "features/billing/screens/gst_export_screen_model.h"

#include "core/modules/service_set.h"
#include "core/modules/service_set.h"
#include "core/platform/file_picker.h"
#include "core/utils/clock.h"
#include "core/utils/csv.h"

#include <QLocale>
#include <stdexcept>

GstExportScreenModel::GstExportScreenModel(QObject* parent) : ScreenModel(parent)
{
    // The other constructor delegates here, so the connection stands before attachTo() runs.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

GstExportScreenModel::GstExportScreenModel(const ServiceSet& services, QObject* parent) : GstExportScreenModel(parent)
{
    attachTo(&services);
}

void GstExportScreenModel::attach(const ServiceSet* services)
{
    if (services) {
        m_gst = &services->get<const GstService>();
        // Looked up with find() because the picker may be absent: saveCsv() tests the pointer, and
        // the report can be read without it.
        m_files = services->find<FilePicker>();
        m_clock = &services->get<Clock>();
    }
    // The month comes from the local date: at 02:00 on 1 April in a UTC+5:30 zone it is still 31
    // March in UTC, which would select March.
    const QDate today = (m_clock ? *m_clock : Clock::system()).now().toDateTime().toLocalTime().date();
    // Held as the first of the month, the form pickMonth() compares with.
    m_month = QDate(today.year(), today.month(), 1);
    setStatus(services ? Status::Ready : Status::Failed, services ? QString() : QStringLiteral("No app services"));
    emit changed();
}

QString GstExportScreenModel::monthText() const
{
    if (!m_month.isValid())
        return QString();
    // English whatever the system's locale: 1 March 2025 gives "March 2025".
    return QLocale(QLocale::English).standaloneMonthName(m_month.month()) + QLatin1Char(' ') +
           QString::number(m_month.year());
}

QDate GstExportScreenModel::lastDay() const
{
    // Read from the clock on each call, so it moves on at midnight while m_month stays.
    return (m_clock ? *m_clock : Clock::system()).now().toDateTime().toLocalTime().date();
}

QString GstExportScreenModel::amountText(double amount)
{
    // Two decimals and no digit grouping: 1234.5 gives "₹1234.50".
    return QStringLiteral("₹") + QString::number(amount, 'f', 2);
}

QVariantList GstExportScreenModel::hsnRows() const
{
    QVariantList rows;
    for (const HsnTotals& code : m_hsn) {
        QVariantMap row;
        row.insert(QStringLiteral("hsnCode"), code.hsnCode);
        row.insert(QStringLiteral("taxable"), amountText(code.taxableAmount));
        row.insert(QStringLiteral("cgst"), amountText(code.cgst));
        row.insert(QStringLiteral("sgst"), amountText(code.sgst));
        rows.append(row);
    }
    return rows;
}

void GstExportScreenModel::pickMonth(QDate day)
{
    if (!day.isValid())
        return;
    const QDate month(day.year(), day.month(), 1);
    // Another day of the same month, say 17 March while 1 March is held, keeps the report on show.
    if (month == m_month)
        return;
    m_month = month;
    // What was shown belongs to the month before; a report still reading is for it too.
    resetRuns();
    m_summary.reset();
    m_hsn.clear();
    m_readError.clear();
    m_generating = false;
    emit changed();
}

QCoro::Task<std::pair<GstSummary, QList<HsnTotals>>> GstExportScreenModel::readReport(QDate month) const
{
    // Copied before the first co_await, so the resumed coroutine reads no member through this.
    const GstService* gst = m_gst;
    const GstMonth range = GstMonth::of(month.year(), month.month());
    const GstSummary summary = co_await gst->getGstSummary(range.start, range.end);
    // Read after the summary; if either read throws, neither result is stored.
    const QList<HsnTotals> breakdown = co_await gst->getHsnBreakdown(month);
    co_return std::pair<GstSummary, QList<HsnTotals>>(summary, breakdown);
}

void GstExportScreenModel::generate()
{
    if (!m_gst || m_generating)
        return;
    m_generating = true;
    emit changed();
    run(
        readReport(m_month),
        [this](std::pair<GstSummary, QList<HsnTotals>> report) {
            m_summary = report.first;
            m_hsn = report.second;
            m_readError.clear();
            m_generating = false;
            emit changed();
        },
        [this](const QString& error) {
            // Figures from an earlier read of this month stay in place beside the error.
            m_readError = error;
            m_generating = false;
            emit changed();
        });
}

// The number of bills written, none when the dialog was cancelled; 0 when the month has none.
QCoro::Task<std::optional<qsizetype>> GstExportScreenModel::saveCsv(QDate month) const
{
    const GstService* gst = m_gst;
    FilePicker* files = m_files;
    const QList<BillModel> bills = co_await gst->getMonthlyBills(month.year(), month.month());
    // Tested before the picker, so a month without bills opens no dialog and needs none.
    if (bills.isEmpty())
        co_return std::optional<qsizetype>(0);
    // Ends up in exportCsv()'s error callback, which shows the text after exportFailed.
    if (!files)
        throw std::runtime_error("No save dialog on this system.");
    const QByteArray bytes = csvToBytes(GstService::generateGstCsv(bills));
    const QString title = QStringLiteral("Save GST CSV");
    const QString name = GstService::csvFileName(month.year(), month.month());
    const QStringList extensions{QStringLiteral("csv")};
    const std::optional<QString> path = co_await files->saveFile(title, name, extensions, bytes);
    if (!path)
        co_return std::nullopt;
    co_return std::optional<qsizetype>(bills.size());
}

void GstExportScreenModel::exportCsv()
{
    if (!m_gst || m_exporting)
        return;
    m_exporting = true;
    emit changed();
    run(
        saveCsv(m_month),
        [this](std::optional<qsizetype> written) {
            // Cleared before the cancel check below, or a cancelled dialog would block each later
            // export.
            m_exporting = false;
            emit changed();
            if (!written)
                return;
            if (*written == 0)
                say(noBills, SnackBarTone::warning);
            else
                say(QStringLiteral("GST CSV exported (%1 bills)").arg(*written), SnackBarTone::success);
        },
        [this](const QString& error) {
            m_exporting = false;
            emit changed();
            say(exportFailed + error, SnackBarTone::error);
        });
}
