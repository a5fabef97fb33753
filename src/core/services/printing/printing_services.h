#pragma once
#include "core/services/printing/print_helper.h"
#include "core/services/printing/printing_platform.h"
#include "core/services/printing/printer_storage.h"
#include "core/services/printing/receipt_service.h"
#include "core/services/printing/sunmi_printer_service.h"
#include "core/services/printing/thermal_printer_service.h"
#include "core/services/printing/usb_printer_service.h"

#include <QDir>

class AppDatabase;
class Clock;

// Every printing service of the app, built once over the platform's printers and the printer
// settings (which the device keeps whether or not it has printers).
class PrintingServices
{
public:
    // `assetsRoot` holds the app's "assets/" folder on disk.
    PrintingServices(const PrintingPlatform& platform, PrinterStorage& storage,
                     AppDatabase& database, Clock& clock, const QDir& assetsRoot);

    PrinterStorage& storage() { return m_storage; }
    PrintHelper& printHelper() { return m_printHelper; }
    // Raw ESC/POS jobs to a named queue: receipts, test pages, kitchen tickets.
    UsbPrinterService& usb() { return m_usb; }
    // ESC/POS over Bluetooth (never connected on the desktop).
    ThermalPrinterService& thermal() { return m_thermal; }

private:
    PrinterStorage& m_storage;
    UsbPrinterService m_usb;
    ThermalPrinterService m_thermal;
    SunmiPrinterService m_sunmi;
    ReceiptService m_receipts;
    PrintHelper m_printHelper;
};
