/*
 * Holds what a monthly tax report page binds to: the chosen month, two progress flags, the summary
 * figures, the per-code rows and the error text. QML reads these through properties that share one
 * changed signal, apart from the constant ones, and acts through the three invokable methods. The
 * coroutines that read the report and save the CSV are const, so their results come back as return
 * values and whoever awaits them stores them in the members.
 */
#pragma once
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/billing/services/gst_service.h"

#include <QDate>
#include <QVariantList>
#include <optional>

class FilePicker;

// The monthly GST report: the month chosen, its summary and HSN breakdown once generated, and
// the filing CSV saved through the save dialog. A change of month clears the figures of the
// month before; a failed read shows its error instead of figures.
class GstExportScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(QDate selectedMonth READ selectedMonth NOTIFY changed)
    Q_PROPERTY(QString monthText READ monthText NOTIFY changed)
    Q_PROPERTY(QDate firstDay READ firstDay CONSTANT)
    Q_PROPERTY(QDate lastDay READ lastDay NOTIFY changed)
    Q_PROPERTY(bool generating READ generating NOTIFY changed)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    Q_PROPERTY(QString taxableText READ taxableText NOTIFY changed)
    Q_PROPERTY(QString cgstText READ cgstText NOTIFY changed)
    Q_PROPERTY(QString sgstText READ sgstText NOTIFY changed)
    Q_PROPERTY(QString totalTaxText READ totalTaxText NOTIFY changed)
    Q_PROPERTY(QString totalRevenueText READ totalRevenueText NOTIFY changed)
    Q_PROPERTY(QVariantList hsnRows READ hsnRows NOTIFY changed)
    Q_PROPERTY(QString readError READ readError NOTIFY changed)
public:
    static inline const QString noBills = QStringLiteral("No bills this month");
    // Ends in a colon and a space so that the error's text can follow it directly.
    static inline const QString exportFailed = QStringLiteral("GST export failed: ");

    explicit GstExportScreenModel(QObject* parent = nullptr);
    GstExportScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    SnackBarHost* snackBar() { return &m_snackBar; }
    QDate selectedMonth() const { return m_month; }
    // "March 2025"
    QString monthText() const;
    QDate firstDay() const { return QDate(2020, 1, 1); }
    // Unlike the first day this one can move while the page is open, so it notifies and must not
    // be cached by a binding.
    QDate lastDay() const;
    bool generating() const { return m_generating; }
    bool exporting() const { return m_exporting; }
    // Tells a month that came to zero from one with no report yet: the amount texts read as zero
    // in both cases.
    bool hasSummary() const { return m_summary.has_value(); }
    // "₹1234.50": two decimals, no grouping.
    static QString amountText(double amount);
    QString taxableText() const { return amountText(m_summary ? m_summary->totalTaxable : 0); }
    QString cgstText() const { return amountText(m_summary ? m_summary->totalCgst : 0); }
    QString sgstText() const { return amountText(m_summary ? m_summary->totalSgst : 0); }
    QString totalTaxText() const { return amountText(m_summary ? m_summary->totalTax : 0); }
    QString totalRevenueText() const { return amountText(m_summary ? m_summary->totalRevenue : 0); }
    // {"hsnCode", "taxable", "cgst", "sgst"} per code, in order; empty until generated.
    QVariantList hsnRows() const;
    QString readError() const { return m_readError; }

    // The month of the picked day.
    Q_INVOKABLE void pickMonth(QDate day);
    Q_INVOKABLE void generate();
    Q_INVOKABLE void exportCsv();

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    // Summary and breakdown come back as one pair, so both can be put in place together and never
    // belong to different months.
    QCoro::Task<std::pair<GstSummary, QList<HsnTotals>>> readReport(QDate month) const;
    QCoro::Task<std::optional<qsizetype>> saveCsv(QDate month) const;

    SnackBarHost m_snackBar;
    // This pointer and the two below stay null on a model made without services, until one is
    // attached.
    const GstService* m_gst = nullptr;
    FilePicker* m_files = nullptr;
    const Clock* m_clock = nullptr;
    QDate m_month;
    bool m_generating = false;
    bool m_exporting = false;
    std::optional<GstSummary> m_summary;
    QList<HsnTotals> m_hsn;
    QString m_readError;
};
