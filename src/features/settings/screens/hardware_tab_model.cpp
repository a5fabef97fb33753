/*
 * Supplies the hardware settings tab with its printer, sync, language and retention controls.
 * attach() fetches the services and watches the providers, whose changes are passed on as this
 * model's own signals. Getters read the stored values afresh, with the list of printer queues as
 * the main thing cached here, and fall back to defaults until services are attached. Printer
 * changes go through changePrinter, which makes the controls read again whether the write
 * succeeded or failed. The lists offered and the matching index functions must keep the same
 * order, since choices come back as positions.
 */
#include "features/settings/screens/hardware_tab_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/printing/printing_services.h"
#include "core/services/sync/sync_settings_service.h"
#include "core/utils/formatters.h"
#include "domain/records/enum_traits.h"

#include <algorithm>

namespace {

// Lets printTestPage return its message together with the tone, so testPrint can show either a
// plain hint or a success or failure without knowing the printer kind.
struct Outcome
{
    QString text;
    SnackBarTone tone = SnackBarTone::standard;
};

Outcome printed(bool sent)
{
    return sent ? Outcome{QStringLiteral("Test print sent!"), SnackBarTone::success}
                : Outcome{QStringLiteral("Print failed"), SnackBarTone::error};
}

// The test page by the printer's kind; what happened, in the tab's words.
QCoro::Task<Outcome> printTestPage(PrintingServices* printing, PrinterStorage& storage, PrinterTypeOption kind)
{
    switch (kind) {
    case PrinterTypeOption::system:
        co_return Outcome{QStringLiteral("System printer: Print dialog opens when you print a receipt.")};
    case PrinterTypeOption::usb: {
        const QString queue = storage.getUsbPrinterName();
        if (queue.isEmpty())
            co_return Outcome{QStringLiteral("No printer selected")};
        // Stays false when there is no printing service, which is then reported as "Print failed".
        bool sent = false;
        if (printing)
            sent = co_await printing->usb().printTestPage(queue, storage.layoutSettings());
        co_return printed(sent);
    }
    case PrinterTypeOption::bluetooth: {
        bool connected = false;
        if (printing)
            connected = co_await printing->thermal().isConnected();
        // Also covers a missing printing service, since connected is then still false; the use of
        // printing below relies on this return.
        if (!connected)
            co_return Outcome{QStringLiteral("No Bluetooth printer connected. Tap \"Scan Printers\" first.")};
        const bool sent = co_await printing->thermal().printTestPage(storage.getSavedPrinter(), storage.layoutSettings());
        co_return printed(sent);
    }

    case PrinterTypeOption::webBluetooth:
        co_return Outcome{QStringLiteral("No Bluetooth printer connected. Tap \"Select Printer\" first.")};
    case PrinterTypeOption::webSerial:
        co_return Outcome{QStringLiteral("No USB serial port connected. Tap \"Select Port\" first.")};
    // These kinds leave the switch and get the general answer after it.
    case PrinterTypeOption::wifi:
    case PrinterTypeOption::sunmi:
        break;
    }
    co_return Outcome{QStringLiteral("This printer type is not available.")};
}

// The queue saved under its own name, the printer remembered by it, and the kind switched to
// the raw queue. "None" forgets both, so nothing prints to the old queue.
QCoro::Task<> choosePrinter(PrinterStorage& storage, PrinterProvider& printer, QString name)
{
    if (name == HardwareTabModel::noPrinter) {
        co_await printer.disconnectPrinter();
        co_await storage.clearUsbPrinterName();
        co_return;
    }
    // The steps are awaited in order, and an exception ends the sequence, so the kind switches to
    // USB only after the name is saved and the printer connected. A queue named "Counter" is saved
    // as "Counter" and remembered under the label "USB: Counter".
    co_await storage.saveUsbPrinterName(name);
    co_await printer.connectPrinter(QStringLiteral("USB: ") + name, name);
    co_await printer.setPrinterType(PrinterTypeOption::usb);
}

QString retentionLabel(int days)
{
    return days == 365 ? QStringLiteral("1 year") : QString::number(days) + QStringLiteral(" days");
}

}  // namespace

HardwareTabModel::HardwareTabModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    // Sync and printer properties are both announced again when the set of running actions
    // changes, so those that depend on an action in progress stay current.
    connect(this, &ScreenModel::runningActionsChanged, this, &HardwareTabModel::syncChanged);
    connect(this, &ScreenModel::runningActionsChanged, this, &HardwareTabModel::printerChanged);
}

HardwareTabModel::HardwareTabModel(const ServiceSet& services, QObject* parent) : HardwareTabModel(parent)
{
    attachTo(&services);
}

void HardwareTabModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Settings are not available here."));
        return;
    }
    m_storage = &services->get<PrinterStorage>();
    // Looked up with find because printing may be absent; loadPrinters and printTestPage check for
    // null.
    m_printing = services->find<PrintingServices>();
    m_sync = &services->get<SyncSettingsService>();
    ProviderScope& scope = services->get<ProviderScope>();
    m_printer = scope.watch<PrinterProvider>();
    m_preferences = scope.watch<SettingsNotifier>();
    m_syncStatus = new SyncStatusModel(scope, this);
    connect(m_printer.get(), &ProviderBase::changed, this, &HardwareTabModel::printerChanged);
    connect(m_preferences.get(), &ProviderBase::changed, this, &HardwareTabModel::preferencesChanged);
    connect(m_syncStatus, &SyncStatusModel::changed, this, &HardwareTabModel::syncChanged);
    setStatus(Status::Ready);
    // The tab is Ready before the queues are known; they fill in when the lookup answers.
    loadPrinters();
}

// The order is fixed by printerTypeIndex and choosePrinterType, which take 1 as USB and treat
// other positions as the system printer.
QStringList HardwareTabModel::printerTypes()
{
    return {QStringLiteral("System Printer"), QStringLiteral("USB (Windows)")};
}

int HardwareTabModel::printerTypeIndex() const
{
    return m_printer && m_printer->value().printerType == PrinterTypeOption::usb ? 1 : 0;
}

QString HardwareTabModel::printerKind() const
{
    return m_printer ? m_printer->value().printerTypeName() : enumName(PrinterTypeOption::system);
}

bool HardwareTabModel::connected() const
{
    // Means that a queue name is saved, not that the printer has been reached.
    return m_storage && !m_storage->getUsbPrinterName().isEmpty();
}

QStringList HardwareTabModel::printerChoices() const
{
    QStringList choices{noPrinter};
    choices += m_queues;
    const QString saved = m_storage ? m_storage->getUsbPrinterName() : QString();
    // A saved queue the system no longer reports is still offered, so the current selection has an
    // entry in the list. With queues A and B and C saved, the result is the "no printer" entry, A,
    // B, C. The comparison with noPrinter avoids listing that entry twice.
    if (!saved.isEmpty() && saved != noPrinter && !m_queues.contains(saved))
        choices.append(saved);
    return choices;
}

QString HardwareTabModel::selectedPrinter() const
{
    const QString saved = m_storage ? m_storage->getUsbPrinterName() : QString();
    return saved.isEmpty() ? noPrinter : saved;
}

int HardwareTabModel::paperSizeIndex() const
{
    return m_printer ? int(m_printer->value().paperSizeIndex) : 0;
}

int HardwareTabModel::printDensity() const
{
    // Stored values outside 0 to 2 are pulled into range, which densityWord relies on when it
    // indexes its three words: a stored 5 reads as 2, "Dark". Without a provider the answer is 1,
    // "Normal".
    return m_printer ? int(std::clamp<qint64>(m_printer->value().printDensity, 0, 2)) : 1;
}

QString HardwareTabModel::densityWord() const
{
    static const QStringList words{QStringLiteral("Light"), QStringLiteral("Normal"), QStringLiteral("Dark")};
    return words.at(printDensity());
}

bool HardwareTabModel::syncUpToDate() const
{
    // Being offline rules this out even with nothing pending, in step with syncStatusText.
    return m_syncStatus && m_syncStatus->online() && pendingCount() == 0;
}

QString HardwareTabModel::syncStatusText() const
{
    if (!m_syncStatus || !m_syncStatus->online())
        return QStringLiteral("Offline");
    return pendingCount() == 0 ? QStringLiteral("Up to date") : QStringLiteral("Waiting to sync");
}

QString HardwareTabModel::lastSyncText() const
{
    const std::optional<QDateTime> last = m_sync ? m_sync->lastSyncTime() : std::nullopt;
    return QStringLiteral("Last synced: ")
           + (last ? Formatters::dateTime(Timestamp::fromDateTime(*last)) : QStringLiteral("Never"));
}

int HardwareTabModel::pendingCount() const
{
    return m_syncStatus ? m_syncStatus->totalUnsynced() : 0;
}

// Labels must stand in the order of the enum's values, counted from 0, because syncIntervalIndex
// and chooseSyncInterval cast directly between position and enum.
QStringList HardwareTabModel::syncIntervals()
{
    QStringList labels;
    for (const char* label : EnumTraits<SyncInterval>::labels)
        labels.append(QString::fromUtf8(label));
    return labels;
}

int HardwareTabModel::syncIntervalIndex() const
{
    return m_sync ? int(m_sync->getSyncInterval()) : 0;
}

QVariantList HardwareTabModel::languages()
{
    QVariantList entries;
    for (AppLanguage language : AppLanguages::all())
        entries.append(QVariantMap{{QStringLiteral("code"), AppLanguages::code(language)},
                                   {QStringLiteral("label"), AppLanguages::label(language)}});
    return entries;
}

int HardwareTabModel::languageIndex() const
{
    const QString code = m_preferences ? m_preferences->value().languageCode : QStringLiteral("en");
    // An unknown language code is shown as English, so the lookup doesn't fail on it.
    return int(AppLanguages::all().indexOf(AppLanguages::fromCode(code).value_or(AppLanguage::english)));
}

QList<int> HardwareTabModel::retentionDays() const
{
    QList<int> days = AppSettings::retentionChoices();
    const int stored = m_preferences ? m_preferences->value().retentionDays : 90;
    // A stored period that isn't among the standard choices is added in sorted position, so
    // retentionIndex can find it. If the choices were 30 and 90 and 45 was stored, the list would
    // be 30, 45, 90 and the index 1.
    if (!days.contains(stored)) {
        days.append(stored);
        std::sort(days.begin(), days.end());
    }
    return days;
}

QStringList HardwareTabModel::retentionChoices() const
{
    QStringList labels;
    for (int days : retentionDays())
        labels.append(retentionLabel(days));
    return labels;
}

int HardwareTabModel::retentionIndex() const
{
    return int(retentionDays().indexOf(m_preferences ? m_preferences->value().retentionDays : 90));
}

void HardwareTabModel::changePrinter(const QString& action, QCoro::Task<> change)
{
    // A QCoro task can be moved but not copied, while a callable kept in a std::function must be
    // copyable; the shared pointer bridges the two. The task is moved out when the action starts,
    // so the callable can be used once only.
    auto task = std::make_shared<QCoro::Task<>>(std::move(change));
    run(
        action, [task] { return std::move(*task); }, [this] { emit printerChanged(); },
        [this](const QString& error) {
            // Signalled on failure too, so that a control already showing the new choice returns
            // to the stored one.
            emit printerChanged();
            say(error, SnackBarTone::error);
        });
}

void HardwareTabModel::choosePrinterType(int index)
{
    if (!m_printer)
        return;
    const bool usb = index == 1;
    changePrinter(QStringLiteral("printerType"),
                  m_printer->setPrinterType(usb ? PrinterTypeOption::usb : PrinterTypeOption::system));
    // Refreshes the queues on a switch to USB, without waiting for the switch to be saved.
    if (usb)
        loadPrinters();
}

void HardwareTabModel::loadPrinters()
{
    // One lookup at a time. Both callbacks below must clear the flag, or later lookups would be
    // turned away here. A failed lookup keeps the queues from the previous one.
    if (!m_printing || m_loadingPrinters)
        return;
    m_loadingPrinters = true;
    emit printerChanged();
    run(m_printing->usb().printerQueues(), [this](const QStringList& queues) {
        m_queues = queues;
        m_loadingPrinters = false;
        emit printerChanged();
    }, [this](const QString&) {
        m_loadingPrinters = false;
        emit printerChanged();
    });
}

void HardwareTabModel::selectPrinter(const QString& name)
{
    // An empty name is ignored; dropping the printer is asked for with noPrinter, which
    // choosePrinter handles.
    if (name.isEmpty() || !m_printer)
        return;
    changePrinter(QStringLiteral("printer"), choosePrinter(*m_storage, *m_printer, name));
}

void HardwareTabModel::setPaperSize(int index)
{
    if (m_printer)
        changePrinter(QStringLiteral("paper"), m_printer->setPaperSize(index));
}

void HardwareTabModel::setPrintDensity(double level)
{
    // The slider's value is rounded first, so 1.4 with 1 stored writes nothing. The comparison
    // uses the stored value, not the clamped one: with 5 stored the slider shows 2, and choosing 2
    // does write 2.
    if (m_printer && qRound64(level) != m_printer->value().printDensity)
        changePrinter(QStringLiteral("density"), m_printer->setPrintDensity(qRound64(level)));
}

void HardwareTabModel::testPrint()
{
    if (!m_printer)
        return;
    const PrinterTypeOption kind = m_printer->value().printerType;
    run(
        QStringLiteral("testPrint"), [&] { return printTestPage(m_printing, *m_storage, kind); },
        [this](const Outcome& outcome) { say(outcome.text, outcome.tone); },
        [this](const QString&) { say(QStringLiteral("Print failed"), SnackBarTone::error); });
}

void HardwareTabModel::connectBrowserDevice()
{
    emit printerChanged();
    say(QStringLiteral("Connection failed or cancelled"), SnackBarTone::error);
}

void HardwareTabModel::syncNow()
{
    if (!m_sync)
        return;
    // An answer of false and an exception give the user the same message.
    run(
        QStringLiteral("sync"), [this] { return m_sync->syncNow(); },
        [this](bool done) {
            emit syncChanged();
            if (!done)
                say(syncUnfinished, SnackBarTone::error);
        },
        [this](const QString&) { say(syncUnfinished, SnackBarTone::error); });
}

void HardwareTabModel::chooseSyncInterval(int index)
{
    // The range check has to precede the cast, which would otherwise produce a value outside the
    // enum.
    if (!m_sync || index < 0 || index >= syncIntervals().size())
        return;
    run(m_sync->setSyncInterval(SyncInterval(index)), [this] { emit syncChanged(); },
        [this](const QString& error) { say(error, SnackBarTone::error); });
    // Signalled right away as well as after the write, so the control reads the interval again
    // without waiting.
    emit syncChanged();
}

void HardwareTabModel::chooseLanguage(int index)
{
    // The position refers to AppLanguages::all(), the same order in which languages() lists its
    // entries.
    if (m_preferences && index >= 0 && index < AppLanguages::all().size())
        m_preferences->setLanguage(AppLanguages::code(AppLanguages::all().at(index)));
}

QString HardwareTabModel::retentionQuestion(int index) const
{
    const QList<int> days = retentionDays();
    // A position outside the list asks about 90 days, but chooseRetention ignores such a position,
    // so nothing is saved for it.
    const int chosen = days.value(index, 90);
    return QStringLiteral("Delete bills and expenses older than %1 days at each start?").arg(chosen);
}

void HardwareTabModel::chooseRetention(int index, bool autoCleanup)
{
    // Built anew from the same source as the labels, so a position picked there names the same
    // period as long as the stored setting hasn't changed in between.
    const QList<int> days = retentionDays();
    if (m_preferences && index >= 0 && index < days.size())
        m_preferences->setRetentionDays(days.at(index), autoCleanup);
}
