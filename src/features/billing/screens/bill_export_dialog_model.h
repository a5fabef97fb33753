#pragma once
#include "core/services/export/export_range.h"
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QStringList>

class DataExportService;

// The bill history's export: a period and a format chosen afresh at each opening ("Last 30
// days", CSV), then the store's bills of that period written to the exports folder. The export
// runs to its end even when the dialog is dismissed meanwhile; only an open dialog reports.
class BillExportDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY changed)
    Q_PROPERTY(QStringList rangeLabels READ rangeLabels CONSTANT)
    Q_PROPERTY(QStringList formatLabels READ formatLabels CONSTANT)
    Q_PROPERTY(int rangeIndex READ rangeIndex WRITE setRangeIndex NOTIFY changed)
    Q_PROPERTY(int formatIndex READ formatIndex WRITE setFormatIndex NOTIFY changed)
    Q_PROPERTY(QString formatDescription READ formatDescription NOTIFY changed)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
public:
    explicit BillExportDialogModel(QObject* parent = nullptr);
    BillExportDialogModel(const ServiceSet& services, QObject* parent = nullptr);

    // The history's snack bars, where the result shows.
    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);

    static QStringList rangeLabels();
    static QStringList formatLabels();
    int rangeIndex() const { return int(m_range); }
    void setRangeIndex(int index);
    int formatIndex() const { return int(m_format); }
    void setFormatIndex(int index);
    QString formatDescription() const { return exportFormatDescription(m_format); }
    bool exporting() const { return m_exporting; }
    bool isOpen() const { return m_open; }

    // Starts again at "Last 30 days" and CSV.
    Q_INVOKABLE void open();
    Q_INVOKABLE void startExport();
    // Closed by "Cancel" or a tap outside: an export still running reports nothing.
    Q_INVOKABLE void dismiss();

    // "✅ Exported 12 bills to /path", or "❌ " and the failure.
    static QString resultText(const ExportResult& result);

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    // The export ended: an open dialog closes and the history shows the text, red when `failed`.
    void report(const QString& text, bool failed);

    QPointer<SnackBarMessenger> m_messenger;
    DataExportService* m_export = nullptr;
    ExportRange m_range = ExportRange::last30Days;
    ExportFormat m_format = ExportFormat::csv;
    bool m_exporting = false;
    bool m_open = false;
};
