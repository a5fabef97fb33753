/*
 * Exercises PrinterProvider against a device context whose settings are seeded before the provider
 * is first read. Reading the provider turns the stored keys into one PrinterState, and its setters
 * return tasks that write to the store first and then publish the new state. The tests therefore
 * look at both ends, the state through value() and the raw keys through stored(). Tasks need a
 * running event loop, so they are driven by a probe that is polled until done or a time limit
 * passes.
 */
#include "core/services/printing/printing_services.h"
#include "features/settings/providers/printer_provider.h"
#include "support/printing_test_context.h"
#include "support/task_probe.h"

#include <QtTest>

namespace {
using Device = PrintingTestContext;

// Runs a change to its end; the error text when it failed.
QString run(QCoro::Task<> task)
{
    // The probe takes over the task and must outlive the wait, because the lambda below refers to
    // it.
    TaskProbe<void> probe(std::move(task));
    if (!QTest::qWaitFor([&] { return probe.isDone(); }, 5000))
        return QStringLiteral("(still running)");
    // A task that ended well gives an empty text, which is why callers compare with QString().
    return probe.errorText();
}
}

class TestPrinterProvider : public QObject
{
    Q_OBJECT
private slots:
    void loadsTheSettingsOnce()
    {
        // Nearly every value seeded here differs from what an empty store would give, so a key
        // that is not read shows up as a mismatch.
        Device device({{"printer_type", "usb"}, {"printer_paper_size", 1}, {"printer_font_size", 2},
                       {"printer_custom_width", 40}, {"printer_copies", 2},
                       {"printer_auto_print", true}, {"printer_receipt_footer", "Visit again!"},
                       {"printer_language", "hindi"}, {"printer_cut_mode", "partialCut"},
                       {"printer_show_hsn", true}, {"printer_density", 3},
                       {"printer_name", "USB: receipt_raw"}, {"printer_address", "receipt_raw"}});
        const PrinterState state = device.context.printer().value();
        // No connected flag is seeded: a saved name together with a saved address is enough to
        // count as connected.
        QCOMPARE(state.isConnected, true);
        QCOMPARE(state.printerName, std::optional<QString>("USB: receipt_raw"));
        QCOMPARE(state.printerAddress, std::optional<QString>("receipt_raw"));
        QCOMPARE(state.printerType, PrinterTypeOption::usb);
        QCOMPARE(state.paperSizeIndex, 1);
        QCOMPARE(state.fontSize, 2);
        QCOMPARE(state.customWidth, 40);
        QCOMPARE(state.printCopies, 2);
        QCOMPARE(state.autoPrint, true);
        QCOMPARE(state.receiptFooter, QStringLiteral("Visit again!"));
        QCOMPARE(state.receiptLanguage, ReceiptLanguage::hindi);
        QCOMPARE(state.cutMode, CutMode::partialCut);
        QCOMPARE(state.showHsnOnReceipt, true);
        // The QR setting has no seeded key, so this is its default beside the seeded HSN one.
        QCOMPARE(state.showQrOnReceipt, false);
        QCOMPARE(state.printDensity, 3);
        QCOMPARE(state.isScanning, false);

        // Read once: later writes behind its back do not show until the next start.
        QCoro::waitFor(device.store.setInteger("printer_copies", 3));
        // A store switch and a demo change make other providers load again; this one must keep 2
        // although the store now holds 3.
        device.context.providers().setActiveStoreId("store-2");
        device.context.providers().advanceDemoGeneration();
        QCOMPARE(device.context.printer().value().printCopies, 2);
    }

    void nameWithoutAddressIsNoSavedPrinter()
    {
        Device device({{"printer_name", "Counter"}});
        const PrinterState state = device.context.printer().value();
        QCOMPARE(state.isConnected, false);
        QCOMPARE(state.printerName, std::nullopt);
    }

    void storeNotYetOpenGivesTheDefaults()
    {
        // The last argument leaves the store unopened, so the seeded type and copy count must not
        // reach the state.
        Device device({{"printer_type", "usb"}, {"printer_copies", 3}}, nullptr, false);
        QCOMPARE(device.context.printer().value(), PrinterState());
    }

    // The app holds it: dropping every watcher keeps the same notifier and its state.
    void livesAsLongAsTheApp()
    {
        Device device;
        PrinterProvider* first = &device.context.printer();
        {
            // The handle ends with this block; afterwards the pointers are compared, since an
            // equal state in a new object would not be enough.
            ProviderHandle<PrinterProvider> watcher = device.context.providers().watch<PrinterProvider>();
            QCOMPARE(watcher.get(), first);
        }
        QCOMPARE(device.context.providers().find<PrinterProvider>(), first);
        QCOMPARE(&device.context.printer(), first);
    }

    void copyWithKeepsWhatItIsNotGiven()
    {
        PrinterState state;
        state.printerName = QStringLiteral("Counter");
        state.printerAddress = QStringLiteral("00:11");
        state.printCopies = 2;
        // Designated initializers must follow the declaration order of the fields; a field left
        // out keeps its old value rather than going back to a default.
        const PrinterState next = state.copyWith({.isScanning = true, .printDensity = 2});
        QCOMPARE(next.isScanning, true);
        QCOMPARE(next.printDensity, 2);
        QCOMPARE(next.printerName, state.printerName);
        QCOMPARE(next.printerAddress, state.printerAddress);
        QCOMPARE(next.printCopies, 2);
    }

    void changesAreSavedThenShown()
    {
        Device device;
        PrinterProvider& printer = device.context.printer();
        QCOMPARE(run(printer.setPaperSize(1)), QString());
        QCOMPARE(run(printer.setPrintDensity(3)), QString());
        QCOMPARE(run(printer.setPrinterType(PrinterTypeOption::usb)), QString());
        QCOMPARE(printer.value().paperSizeIndex, 1);
        QCOMPARE(printer.value().printDensity, 3);
        QCOMPARE(printer.value().printerType, PrinterTypeOption::usb);
        const QVariantMap stored = device.store.stored();
        // Numbers are stored as integers, while the printer type is stored by its name.
        QCOMPARE(stored.value("printer_paper_size"), QVariant(qint64(1)));
        QCOMPARE(stored.value("printer_density"), QVariant(qint64(3)));
        QCOMPARE(stored.value("printer_type"), QVariant("usb"));
    }

    void connectAndDisconnect()
    {
        // The raw queue name is seeded so that the end of the test can show it survives a
        // disconnect.
        Device device({{"printer_usb_name", "receipt_raw"}, {"printer_copies", 2}});
        PrinterProvider& printer = device.context.printer();
        QList<bool> scanning;
        // One entry is added for each change signal, so the list shows how often the state was
        // published as well as the values.
        connect(&printer, &ProviderBase::changed, this,
                [&] { scanning << printer.value().isScanning; });

        TaskProbe<bool> connected(printer.connectPrinter("USB: receipt_raw", "receipt_raw"));
        QTRY_VERIFY(connected.isDone());
        QCOMPARE(connected.value(), true);
        // Exactly two changes: scanning starts, then ends. Any further signal during connecting
        // would add a third entry and fail here.
        QCOMPARE(scanning, (QList<bool>{true, false}));
        QCOMPARE(printer.value().isConnected, true);
        QCOMPARE(printer.value().printerName, std::optional<QString>("USB: receipt_raw"));
        QCOMPARE(device.store.stored().value("printer_is_connected"), QVariant(true));

        QCOMPARE(run(printer.disconnectPrinter()), QString());
        const PrinterState state = printer.value();
        QCOMPARE(state.isConnected, false);
        QCOMPARE(state.printerName, std::nullopt);
        QCOMPARE(state.printerAddress, std::nullopt);
        QCOMPARE(state.printCopies, 2);
        const QVariantMap stored = device.store.stored();
        // The two keys are removed, not blanked, while the connected flag stays and is written as
        // false.
        QVERIFY(!stored.contains("printer_name"));
        QVERIFY(!stored.contains("printer_address"));
        QCOMPARE(stored.value("printer_is_connected"), QVariant(false));
        // The raw queue stays: kitchen tickets and the dispatch still reach it.
        QCOMPARE(stored.value("printer_usb_name"), QVariant("receipt_raw"));
    }

    void failedWriteLeavesTheState()
    {
        Device device;
        PrinterProvider& printer = device.context.printer();
        device.store.setFailWrites(true);
        QCOMPARE(run(printer.setPaperSize(1)), QStringLiteral("disk full"));
        // The write comes before the state change, so a refused write leaves the paper size at its
        // default of 0.
        QCOMPARE(printer.value().paperSizeIndex, 0);

        TaskProbe<bool> connected(printer.connectPrinter("Counter", "00:11"));
        QTRY_VERIFY(connected.isDone());
        QCOMPARE(connected.errorText(), QStringLiteral("disk full"));
        QCOMPARE(printer.value().isConnected, false);
        // Connecting raises the scanning flag before it writes, so the failing path has to lower
        // it again or the state would show a scan forever.
        QCOMPARE(printer.value().isScanning, false);
    }
};

// The test class is declared in a .cpp, so its moc output is included below the class for the
// Q_OBJECT parts to link.
QTEST_MAIN(TestPrinterProvider)
#include "tst_printer_provider.moc"
