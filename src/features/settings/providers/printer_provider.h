#pragma once
#include "core/providers/provider.h"
#include "core/services/printing/printer_state.h"

#include <QCoroTask>

class PrinterStorage;

// The device's printer settings as a state the pages watch. Loaded once, when first read; it
// depends on no store, user or demo, so nothing rebuilds it. Each change writes the settings
// first and changes the state only after the write succeeded. The app context holds it for
// the life of the application.
class PrinterProvider : public Provider<PrinterState>
{
public:
    QCoro::Task<> setPrintDensity(qint64 level);
    // 0 for 58 mm, 1 for 80 mm.
    QCoro::Task<> setPaperSize(qint64 index);
    QCoro::Task<> setPrinterType(PrinterTypeOption option);
    // Saves the printer; marks the state scanning while it writes (a failed write ends the
    // scanning and reaches the caller). Answers true.
    QCoro::Task<bool> connectPrinter(QString name, QString address);
    // Forgets the saved printer; the raw queue and the system printer stay.
    QCoro::Task<> disconnectPrinter();

protected:
    PrinterState build(ProviderRef ref) override;

private:
    PrinterStorage& storage() const;
};
