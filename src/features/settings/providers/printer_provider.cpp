/*
 * Keeps the published printer state in step with the device's storage. A setter's failed write
 * throws past its setValue to the caller. After a successful write the setter copies the state as
 * it stands then, so a change made during the wait is kept.
 */
#include "features/settings/providers/printer_provider.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/printing/printer_storage.h"

PrinterState PrinterProvider::build(ProviderRef ref)
{
    return PrinterState::load(ref.service<PrinterStorage>());
}

PrinterStorage& PrinterProvider::storage() const
{
    // The app context's scope holds this provider for the life of the application.
    return scope()->services()->get<PrinterStorage>();
}

QCoro::Task<> PrinterProvider::setPrintDensity(qint64 level)
{
    co_await storage().savePrintDensity(level);
    setValue(value().copyWith({.printDensity = level}));
}

QCoro::Task<> PrinterProvider::setPaperSize(qint64 index)
{
    co_await storage().savePaperSize(index);
    setValue(value().copyWith({.paperSizeIndex = index}));
}

QCoro::Task<> PrinterProvider::setPrinterType(PrinterTypeOption option)
{
    co_await storage().savePrinterType(option);
    setValue(value().copyWith({.printerType = option}));
}

// Name and address come by value because the coroutine needs its own copies after the wait.
QCoro::Task<bool> PrinterProvider::connectPrinter(QString name, QString address)
{
    setValue(value().copyWith({.isScanning = true}));
    // Carries the exception out of the handler, so the scanning mark is taken back first and the
    // same exception then goes on to the caller.
    std::exception_ptr failed;
    try {
        co_await storage().savePrinter(name, address);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        setValue(value().copyWith({.isScanning = false}));
        std::rethrow_exception(failed);
    }
    setValue(value().copyWith(
        {.isConnected = true, .isScanning = false, .printerAddress = address, .printerName = name}));
    co_return true;
}

QCoro::Task<> PrinterProvider::disconnectPrinter()
{
    co_await storage().clearSavedPrinter();
    // Empties name and address directly on a copy of the state, which leaves density, paper size
    // and printer type as they were.
    PrinterState next = value();
    next.isConnected = false;
    next.printerName.reset();
    next.printerAddress.reset();
    next.isScanning = false;
    setValue(next);
}
