#include "plugins/register_all_plugins.h"

#include "core/platform/bluetooth_printing.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/platform/sunmi_printing.h"
#include "core/platform/system_printing.h"
#include "support/database_test_support.h"

#include <QCoroTask>
#include <QtTest>

#include <dlfcn.h>

class TestPrintingPlugins : public QObject
{
    Q_OBJECT
private slots:
    void hostRegistersThePrinters()
    {
        PlatformRegistry registry;
        registerAllPlugins(registry);
        QVERIFY(registry.get<SystemPrinting>(PluginNames::documentPrinting));
        QVERIFY(registry.get<BluetoothPrinting>(PluginNames::bluetoothPrinting));
        QCOMPARE(registry.plugin(PluginNames::documentPrinting)->objectName(),
                 QStringLiteral("document_printing"));
    }

    // The system printing library stays closed until the first call, which opens it.
    void printingLibraryOpensAtTheFirstCall()
    {
        constexpr auto library = "libquelmohotels_printing.so";
        qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock"));
        PlatformRegistry registry;
        registerAllPlugins(registry);
        QVERIFY(!dlopen(library, RTLD_NOW | RTLD_NOLOAD));
        QString failure;
        try {
            awaitTask(registry.get<SystemPrinting>(PluginNames::documentPrinting)->printers());
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        QCOMPARE(failure, QStringLiteral("Cannot reach the print system at /nonexistent/cups.sock"));
        QVERIFY(dlopen(library, RTLD_NOW | RTLD_NOLOAD));
    }

    // The desktop offers the Bluetooth printer and reports it unavailable.
    void bluetoothPrinterIsNeverThere()
    {
        PlatformRegistry registry;
        registerAllPlugins(registry);
        auto* bluetooth = registry.get<BluetoothPrinting>(PluginNames::bluetoothPrinting);
        QCOMPARE(QCoro::waitFor(bluetooth->isConnected()), false);
        QCOMPARE(QCoro::waitFor(bluetooth->connectTo(QStringLiteral("00:11:22:33:44:55"))), false);
        QCOMPARE(QCoro::waitFor(bluetooth->write(QByteArray("\x1b@", 2))), false);
    }

    // No built-in printer on the desktop: never available, binding is harmless, a print fails.
    void sunmiPrinterIsNeverThere()
    {
        PlatformRegistry registry;
        registerAllPlugins(registry);
        SunmiPrinting* sunmi = registry.service<SunmiPrinting>();
        QCOMPARE(QCoro::waitFor(sunmi->isAvailable()), false);
        QCoro::waitFor(sunmi->bind());
        bool failed = false;
        QCoro::waitFor([](SunmiPrinting* printer, bool& failed) -> QCoro::Task<> {
            try {
                co_await printer->printRawData(QByteArray("\x1b@", 2));
            } catch (const std::exception&) {
                failed = true;
            }
        }(sunmi, failed));
        QVERIFY(failed);
    }
};

QTEST_GUILESS_MAIN(TestPrintingPlugins)
#include "tst_printing_plugins.moc"
