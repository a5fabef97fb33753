#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/sync_status_model.h"
#include "features/settings/providers/printer_provider.h"
#include "features/settings/providers/settings_provider.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PrinterStorage;
class PrintingServices;
class SyncSettingsService;

// The Hardware tab: the receipt printer (its kind, the raw queue from the system's spooler,
// paper, density and a test page), the cloud sync as it stands with a sync on demand and its
// interval, and the device's language and data retention.
class HardwareTabModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)

    Q_PROPERTY(QStringList printerTypes READ printerTypes CONSTANT)
    Q_PROPERTY(int printerTypeIndex READ printerTypeIndex NOTIFY printerChanged)
    Q_PROPERTY(QString printerKind READ printerKind NOTIFY printerChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY printerChanged)
    Q_PROPERTY(bool loadingPrinters READ loadingPrinters NOTIFY printerChanged)
    Q_PROPERTY(QStringList printerChoices READ printerChoices NOTIFY printerChanged)
    Q_PROPERTY(QString selectedPrinter READ selectedPrinter NOTIFY printerChanged)
    Q_PROPERTY(int paperSizeIndex READ paperSizeIndex NOTIFY printerChanged)
    Q_PROPERTY(int printDensity READ printDensity NOTIFY printerChanged)
    Q_PROPERTY(QString densityWord READ densityWord NOTIFY printerChanged)
    Q_PROPERTY(bool testPrinting READ testPrinting NOTIFY printerChanged)

    Q_PROPERTY(bool syncUpToDate READ syncUpToDate NOTIFY syncChanged)
    Q_PROPERTY(QString syncStatusText READ syncStatusText NOTIFY syncChanged)
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY syncChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY syncChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncChanged)
    Q_PROPERTY(QStringList syncIntervals READ syncIntervals CONSTANT)
    Q_PROPERTY(int syncIntervalIndex READ syncIntervalIndex NOTIFY syncChanged)

    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY preferencesChanged)
    Q_PROPERTY(QStringList retentionChoices READ retentionChoices NOTIFY preferencesChanged)
    Q_PROPERTY(int retentionIndex READ retentionIndex NOTIFY preferencesChanged)
public:
    static inline const QString noPrinter = QStringLiteral("None");
    static inline const QString syncUnfinished = QStringLiteral("Sync did not finish. Try again.");

    explicit HardwareTabModel(QObject* parent = nullptr);
    explicit HardwareTabModel(const ServiceSet& services, QObject* parent = nullptr);

    SnackBarHost* snackBar() { return &m_snackBar; }

    static QStringList printerTypes();
    int printerTypeIndex() const;
    QString printerKind() const;
    // A raw queue is saved ("printer_usb_name").
    bool connected() const;
    bool loadingPrinters() const { return m_loadingPrinters; }
    // "None", the spooler's queues, then the saved queue when the spooler no longer lists it.
    QStringList printerChoices() const;
    // The saved queue, matched by its name; "None" without one.
    QString selectedPrinter() const;
    int paperSizeIndex() const;
    int printDensity() const;
    QString densityWord() const;
    bool testPrinting() const { return isRunning(QStringLiteral("testPrint")); }

    bool syncUpToDate() const;
    QString syncStatusText() const;
    QString lastSyncText() const;
    int pendingCount() const;
    bool syncing() const { return isRunning(QStringLiteral("sync")); }
    static QStringList syncIntervals();
    int syncIntervalIndex() const;

    static QVariantList languages();
    int languageIndex() const;
    // The five periods, and a stored count that is none of them as its own entry.
    QStringList retentionChoices() const;
    int retentionIndex() const;

    Q_INVOKABLE void choosePrinterType(int index);
    Q_INVOKABLE void loadPrinters();
    Q_INVOKABLE void selectPrinter(const QString& name);
    Q_INVOKABLE void setPaperSize(int index);
    Q_INVOKABLE void setPrintDensity(double level);
    Q_INVOKABLE void testPrint();
    // "Select Printer" and "Select Port": the desktop has no browser devices, so it fails.
    Q_INVOKABLE void connectBrowserDevice();
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void chooseSyncInterval(int index);
    Q_INVOKABLE void chooseLanguage(int index);
    // What choosing the period of `index` asks before the clean-up may delete anything.
    Q_INVOKABLE QString retentionQuestion(int index) const;
    // The period of `index`, with the clean-up on only when the owner said yes.
    Q_INVOKABLE void chooseRetention(int index, bool autoCleanup);

signals:
    void printerChanged();
    void syncChanged();
    void preferencesChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    QList<int> retentionDays() const;
    // Runs a change of the printer settings; the tab shows the result or the failure.
    void changePrinter(const QString& action, QCoro::Task<> change);

    SnackBarHost m_snackBar;
    PrinterStorage* m_storage = nullptr;
    PrintingServices* m_printing = nullptr;
    SyncSettingsService* m_sync = nullptr;
    SyncStatusModel* m_syncStatus = nullptr;
    ProviderHandle<PrinterProvider> m_printer;
    ProviderHandle<SettingsNotifier> m_preferences;
    QStringList m_queues;
    bool m_loadingPrinters = false;
};
