/*
 * Checks what the printer settings write to a key-value store and what they read back from it. A
 * table drives keys(): each row pairs a key with a getter wrapped to return a QVariant, so that
 * enum, number, flag and text settings all go through the same three checks. The other tests call
 * the save methods on an in-memory store and compare the keys written, then cover a half-saved
 * printer, a failing write and the enum texts. Each test that needs a store builds its own, so no
 * stored value carries over.
 */
#include "core/services/printing/printer_storage.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"

#include <QCoroTask>
#include <QtTest>

#include <functional>

using Getter = std::function<QVariant(const PrinterStorage&)>;
// Test table columns hold their values through Qt's meta-type system, so the getter type is
// declared to it for addColumn and QFETCH.
Q_DECLARE_METATYPE(Getter)

namespace {
// Wraps an enum getter so that it gives the value's name; rows can then state printer types,
// languages and cut modes as plain text.
template <typename E>
Getter named(E (PrinterStorage::*getter)() const)
{
    return [getter](const PrinterStorage& s) { return QVariant(enumName((s.*getter)())); };
}
// fromValue() keeps the getter's own return type inside the variant, so one template serves
// number, flag and text settings.
template <typename T>
Getter plain(T (PrinterStorage::*getter)() const)
{
    return [getter](const PrinterStorage& s) { return QVariant::fromValue((s.*getter)()); };
}
}

class TestPrinterStorage : public QObject
{
    Q_OBJECT
private slots:
    // Every key: its default, and the stored value read back in its kind.
    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("readBack");
        // The row's tag doubles as its key column. A tag may go on after a space to tell two rows
        // for the same key apart; keys() cuts that part off.
        auto row = [](const char* key, Getter getter, QVariant def, QVariant stored, QVariant back) {
            QTest::newRow(key) << QString::fromLatin1(key) << getter << def << stored << back;
        };
        row("printer_type", named(&PrinterStorage::getPrinterType), "system", "usb", "usb");
        row("printer_paper_size", plain(&PrinterStorage::getSavedPaperSizeIndex), qint64(0), qint64(1), qint64(1));
        row("printer_font_size", plain(&PrinterStorage::getSavedFontSizeValue), qint64(1), qint64(2), qint64(2));
        row("printer_custom_width", plain(&PrinterStorage::getSavedCustomWidth), qint64(0), qint64(40), qint64(40));
        row("printer_density", plain(&PrinterStorage::getPrintDensity), qint64(1), qint64(3), qint64(3));
        row("printer_copies", plain(&PrinterStorage::getPrintCopies), qint64(1), qint64(5), qint64(5));
        row("printer_auto_print", plain(&PrinterStorage::getAutoPrint), false, true, true);
        row("printer_receipt_footer", plain(&PrinterStorage::getReceiptFooter), QString(), "Visit again!", "Visit again!");
        row("printer_language", named(&PrinterStorage::getReceiptLanguage), "english", "hindi", "hindi");
        row("printer_cut_mode", named(&PrinterStorage::getCutMode), "fullCut", "partialCut", "partialCut");
        row("printer_open_cash_drawer", plain(&PrinterStorage::getOpenCashDrawer), false, true, true);
        row("printer_show_qr", plain(&PrinterStorage::getShowQrOnReceipt), false, true, true);
        row("printer_show_gst", plain(&PrinterStorage::getShowGstBreakdown), false, true, true);
        row("printer_show_logo", plain(&PrinterStorage::getShowLogoOnThermal), false, true, true);
        row("printer_show_copy_label", plain(&PrinterStorage::getShowCopyLabel), false, true, true);
        row("printer_show_hsn", plain(&PrinterStorage::getShowHsnOnReceipt), false, true, true);
        row("printer_usb_name", plain(&PrinterStorage::getUsbPrinterName), QString(), "receipt_raw", "receipt_raw");
        row("printer_system_name", plain(&PrinterStorage::getSystemPrinterName), QString(), "Office", "Office");
        row("printer_system_url", plain(&PrinterStorage::getSystemPrinterUrl), QString(), "ipp://localhost/printers/Office", "ipp://localhost/printers/Office");
        // Stored names must match exactly, case included: "USB" is not "usb" and reads as the
        // default, as do the unknown names in the next two rows.
        row("printer_type in another case", named(&PrinterStorage::getPrinterType), "system", "USB", "system");
        row("printer_language unknown", named(&PrinterStorage::getReceiptLanguage), "english", "tamil", "english");
        row("printer_cut_mode unknown", named(&PrinterStorage::getCutMode), "fullCut", "none", "fullCut");
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(Getter, getter);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, readBack);
        // "printer_type in another case" becomes "printer_type"; a tag without a space passes
        // through whole.
        const QString storedKey = key.section(QLatin1Char(' '), 0, 0);

        // The value is already in the store, yet until initialize() has run the getter must answer
        // with the default.
        MemoryKeyValueStore closed({{storedKey, stored}});
        QCOMPARE(getter(PrinterStorage(closed)), defaultValue); // not opened yet

        // Opened but empty: an absent key gives the same default as a store that was not opened.
        MemoryKeyValueStore empty;
        PrinterStorage fresh(empty);
        QCoro::waitFor(fresh.initialize());
        QCOMPARE(getter(fresh), defaultValue);

        MemoryKeyValueStore device({{storedKey, stored}});
        PrinterStorage storage(device);
        QCoro::waitFor(storage.initialize());
        QCOMPARE(getter(storage), readBack);
    }

    void savesWriteTheirKeys()
    {
        // initialize() is not called here, so the getters below also show that saved values can be
        // read back without it.
        MemoryKeyValueStore device;
        PrinterStorage storage(device);
        QCoro::waitFor(storage.savePrinterType(PrinterTypeOption::webSerial));
        QCoro::waitFor(storage.savePaperSize(1));
        QCoro::waitFor(storage.savePrintDensity(2));
        QCoro::waitFor(storage.saveUsbPrinterName(QStringLiteral("receipt_raw")));
        QCoro::waitFor(storage.savePrinter(QStringLiteral("USB: receipt_raw"), QStringLiteral("receipt_raw")));
        QCoro::waitFor(storage.saveSystemPrinter(QStringLiteral("Office"), QStringLiteral("ipp://h/printers/Office")));
        // The whole map is compared, so a missing key, an extra one or a value under the wrong key
        // fails the test. savePrinter() accounts for three of the entries: name, address and the
        // connected flag.
        const QVariantMap expected{
            {"printer_type", "webSerial"}, {"printer_paper_size", qint64(1)},
            {"printer_density", qint64(2)}, {"printer_usb_name", "receipt_raw"},
            {"printer_name", "USB: receipt_raw"}, {"printer_address", "receipt_raw"},
            {"printer_is_connected", true}, {"printer_system_name", "Office"},
            {"printer_system_url", "ipp://h/printers/Office"}};
        QCOMPARE(device.stored(), expected);
        QCOMPARE(storage.getSavedPaperSize(), PrinterPaperSize::mm80);
        // Paper index 1 is the 80 mm roll; with no custom width saved, its layout comes out at 48.
        QCOMPARE(storage.layoutSettings().effectiveWidth(), 48);
        QCOMPARE(storage.getSavedPrinter()->address, QStringLiteral("receipt_raw"));

        // Clearing the saved printer keeps the raw queue and the system printer.
        QCoro::waitFor(storage.clearSavedPrinter());
        QVERIFY(!storage.getSavedPrinter());
        // The flag has to be written as false: a removed key would give an invalid QVariant, which
        // does not equal QVariant(false).
        QCOMPARE(device.stored().value("printer_is_connected"), QVariant(false));
        QCOMPARE(storage.getUsbPrinterName(), QStringLiteral("receipt_raw"));
        QCOMPARE(storage.getSystemPrinterName(), QStringLiteral("Office"));
    }

    void savedPrinterNeedsNameAndAddress()
    {
        // Only the name is stored, so opening the store must not produce a printer that lacks an
        // address.
        MemoryKeyValueStore device({{"printer_name", "BT-58"}});
        PrinterStorage storage(device);
        QCoro::waitFor(storage.initialize());
        QVERIFY(!storage.getSavedPrinter());
    }

    void failedWriteReachesTheCaller()
    {
        MemoryKeyValueStore device;
        device.setFailWrites(true);
        PrinterStorage storage(device);
        // The probe keeps the task's error instead of letting it escape into the test, so its text
        // can be compared.
        TaskProbe<void> probe(storage.savePaperSize(1));
        QTRY_VERIFY(probe.isDone());
        QCOMPARE(probe.errorText(), QStringLiteral("disk full"));
    }

    void typeLabels()
    {
        // Labels have wording of their own, in Devanagari for Hindi, while the debug text joins
        // the type and the value name with a dot.
        QCOMPARE(enumLabel(PrinterTypeOption::sunmi), QStringLiteral("Sunmi Built-in"));
        QCOMPARE(enumLabel(ReceiptLanguage::hindi), QStringLiteral("हिन्दी"));
        QCOMPARE(enumDebugText(CutMode::partialCut), QStringLiteral("CutMode.partialCut"));
    }
};

QTEST_GUILESS_MAIN(TestPrinterStorage)
#include "tst_printer_storage.moc"
